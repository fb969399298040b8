-- Single processes: a process whose group (AGRUPAR) has one row on its line. With line 0 a
-- process single on several lines shows once per line.
WITH {{PROCESSO_LINHA}}
SELECT DISTINCT PL.ID_PROCESSO AS ID_PROCESSO,
       COALESCE(CAST(PL.ID_PROCESSO AS TEXT), '') || ' - ' || COALESCE(PL.DESCRICAO, '')
           AS DESCRICAO_PROCESSO,
       PL.DESCRICAO AS DESCRICAO,
       PL.AGRUPAR AS AGRUPAR,
       PL.ID_LINHA_PRODUCAO AS ID_LINHA_PRODUCAO
  FROM PROCESSO_LINHA PL
 WHERE PL.MEMBROS_GRUPO = 1
 ORDER BY 1
