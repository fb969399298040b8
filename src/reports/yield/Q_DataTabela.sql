-- The day each production table of a yield run counts on: the date the run's period is read on
-- (programming or closing), for the same tables of the period the yield statements read.
WITH {{TABELA_LINHA}}
SELECT t.id_tabela_pcp AS ID_TABELA_PCP,
       CASE WHEN CAST(:tipo_periodo AS NUMERIC) = 0 THEN tp.data_programacao
            ELSE tp.data_encerramento END AS DATA_TABELA
  FROM tabela t
  JOIN velto_pcp.tabela_pcp tp ON tp.id_tabela_pcp = t.id_tabela_pcp
