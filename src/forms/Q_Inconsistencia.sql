-- The accounting inconsistencies the server holds, oldest first. The grid shows the start of
-- each description; the printout prints DESCRICAO_ERRO whole.
SELECT i.*,
       substr(i.descricao_erro, 1, 250) AS DESCRICAO
  FROM velto_fis.inconsistencia_contabilizacao i
 ORDER BY i.data NULLS LAST,
          i.especie NULLS LAST
