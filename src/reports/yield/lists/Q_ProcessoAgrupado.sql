-- Process groups: one row per line and group of more than one process, named after its
-- processes in sequence order, commas turned into " / ", at most 100 characters.
-- {{DESCRICOES}} is the server's string aggregate of I.DESCRICAO over I.SEQUENCIA.
WITH {{PROCESSO_LINHA}}
SELECT MIN(I.AGRUPAR) AS AGRUPAR,
       MAX(I.ID_LINHA_PRODUCAO_PROCESSO) AS ID_LINHA_PRODUCAO_PROCESSO,
       SUBSTR(REPLACE({{DESCRICOES}}, ',', ' / '), 1, 100) AS DESCRICAO
  FROM (SELECT PL.ID_LINHA_PRODUCAO AS ID_LINHA_PRODUCAO,
               PL.ID_LINHA_PRODUCAO_PROCESSO AS ID_LINHA_PRODUCAO_PROCESSO,
               PL.SEQUENCIA AS SEQUENCIA,
               PL.ID_PROCESSO AS ID_PROCESSO,
               PL.DESCRICAO AS DESCRICAO,
               PL.AGRUPAR AS AGRUPAR
          FROM PROCESSO_LINHA PL
         WHERE PL.MEMBROS_GRUPO > 1
         ORDER BY PL.ID_LINHA_PRODUCAO, PL.SEQUENCIA) I
 GROUP BY I.ID_LINHA_PRODUCAO, I.AGRUPAR
 ORDER BY 1
