-- The day each production table of a yield run counts on: the date the run's period is read on
-- (programming or closing), for the same tables of the period the yield statements read
-- (TabelaLinha.sql's "tabela").
SELECT tp.id_tabela_pcp AS ID_TABELA_PCP,
       CASE WHEN CAST(:tipo_periodo AS NUMERIC) = 0 THEN tp.data_programacao
            ELSE tp.data_encerramento END AS DATA_TABELA
  FROM velto_pcp.tabela_pcp tp
 WHERE ((CAST(:tipo_periodo AS NUMERIC) = 0
         AND tp.data_programacao BETWEEN :data_inicial AND :data_final)
        OR (COALESCE(CAST(:tipo_periodo AS NUMERIC), 1) <> 0
            AND tp.data_encerramento BETWEEN :data_inicial AND :data_final))
   AND tp.codigo_empresa = CAST(:codigo_empresa AS BIGINT)
