-- Permitted companies. The code shows in two digits behind the blank the plant server's number
-- format keeps for the sign; a code that does not fit two digits shows as "###".
SELECT E.CODIGO_EMPRESA AS CODIGO_EMPRESA,
       CASE WHEN E.CODIGO_EMPRESA IS NULL THEN ''
            WHEN E.CODIGO_EMPRESA BETWEEN 0 AND 9
                THEN ' 0' || CAST(E.CODIGO_EMPRESA AS TEXT)
            WHEN E.CODIGO_EMPRESA BETWEEN 10 AND 99
                THEN ' ' || CAST(E.CODIGO_EMPRESA AS TEXT)
            WHEN E.CODIGO_EMPRESA BETWEEN -9 AND -1
                THEN '-0' || CAST(-E.CODIGO_EMPRESA AS TEXT)
            WHEN E.CODIGO_EMPRESA BETWEEN -99 AND -10
                THEN '-' || CAST(-E.CODIGO_EMPRESA AS TEXT)
            ELSE '###'
       END || ' - ' || COALESCE(E.RAZAO_SOCIAL, '') AS RAZAO_SOCIAL
  FROM VELTO_FIS.EMPRESA E
 WHERE E.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM VELTO.EMPRESAS_PERMITIDAS EP)
