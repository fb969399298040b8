-- The part both yield statements share, put in front of each as {{TABELA_LINHA}}: the
-- company's production tables of the period and the lines the report may show. Neither is
-- materialised: each reader takes them into its own joins, and both servers plan as if they
-- were written out there, with the date and key indexes. The period filter is split by period
-- type so that each half can use its date index.
-- The company's production tables of the period.
tabela AS NOT MATERIALIZED (
    SELECT tp.id_tabela_pcp,
           tp.id_linha_producao
      FROM velto_pcp.tabela_pcp tp
     WHERE ((CAST(:tipo_periodo AS NUMERIC) = 0
             AND tp.data_programacao BETWEEN :data_inicial AND :data_final)
            OR (COALESCE(CAST(:tipo_periodo AS NUMERIC), 1) <> 0
                AND tp.data_encerramento BETWEEN :data_inicial AND :data_final))
       AND tp.codigo_empresa = CAST(:codigo_empresa AS BIGINT)
),
-- The industrialised lines of the permitted companies that the line filter lets through.
linha AS NOT MATERIALIZED (
    SELECT lp.id_linha_producao,
           lp.descricao,
           lp.possui_etapas_producao
      FROM velto_pcp.linha_producao lp
     WHERE lp.codigo_empresa IN (SELECT ep.codigo_empresa FROM velto.empresas_permitidas ep)
       AND lp.tipo_processo = 'I'
       AND lp.id_linha_producao = CASE WHEN CAST(:id_linha_producao AS BIGINT) = 0
                                       THEN lp.id_linha_producao
                                       ELSE CAST(:id_linha_producao AS BIGINT) END
)
