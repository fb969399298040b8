-- The part both process lists share, put in front of each by yield::listSql as
-- {{PROCESSO_LINHA}}: the processes of the industrialised lines of the chosen company (among
-- the permitted ones) that the line filter lets through, each row with the number of rows of
-- its group (AGRUPAR) on its line. A row without group counts none.
PROCESSO_LINHA AS (
    SELECT P.ID_PROCESSO AS ID_PROCESSO,
           P.DESCRICAO AS DESCRICAO,
           LPP.ID_LINHA_PRODUCAO AS ID_LINHA_PRODUCAO,
           LPP.ID_LINHA_PRODUCAO_PROCESSO AS ID_LINHA_PRODUCAO_PROCESSO,
           LPP.SEQUENCIA AS SEQUENCIA,
           LPP.AGRUPAR AS AGRUPAR,
           (SELECT COUNT(1)
              FROM VELTO_PCP.LINHA_PRODUCAO_PROCESSO G
             WHERE G.ID_LINHA_PRODUCAO = LPP.ID_LINHA_PRODUCAO
               AND G.AGRUPAR = LPP.AGRUPAR) AS MEMBROS_GRUPO
      FROM VELTO_PCP.PROCESSO P
      JOIN VELTO_PCP.LINHA_PRODUCAO_PROCESSO LPP ON P.ID_PROCESSO = LPP.ID_PROCESSO
      JOIN VELTO_PCP.LINHA_PRODUCAO LP ON LPP.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO
     WHERE LP.ID_LINHA_PRODUCAO = CASE WHEN CAST(:ID_LINHA_PRODUCAO AS NUMERIC) = 0
                                       THEN LP.ID_LINHA_PRODUCAO
                                       ELSE CAST(:ID_LINHA_PRODUCAO AS NUMERIC) END
       AND LP.CODIGO_EMPRESA = CAST(:CODIGO_EMPRESA AS NUMERIC)
       AND LP.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM VELTO.EMPRESAS_PERMITIDAS EP)
       AND LP.TIPO_PROCESSO = 'I'
)
