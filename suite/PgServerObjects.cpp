// The suite's server functions on PostgreSQL, in SQL and PL/pgSQL, with the behaviour, the
// argument counts and the error texts of the embedded database's (ServerObjects.cpp). Each
// routine of routineNames() lives in the schema of its Oracle name under the embedded
// engine's function name ("TAVRO_MAT".tavro_mat__custo_medio).
//
// Session values live in the server, per connection: the user is the login (a privileged
// session may act for another user: the tools loading data), the company, the clock offset
// and the formats are settings of the session (tavro.*), the enabled role is the server's
// current role. Functions that read what a storekeeper may not read themselves (the role
// passwords, the users' rights) run with the owner's rights, with a fixed search path.
#include "suite/PgServerObjects.h"

namespace suite::pg {

// Builds the one SQL script that gives the suite's schemas their server functions;
// createProgramObjects runs it before the ledger, the rules and the views. The session functions
// come first, because the rest depend on them for the acting user, the permitted companies and the
// number texts. Stock, cost, sequence and accounting functions build on those, and the last part
// turns raw error texts into messages for the storekeeper. State passes between calls through the
// session's tavro.* settings, its current role and, for failed postings, its prepared statements.
// The schemas and tables must exist before the script runs, since PostgreSQL by default checks the
// body of a LANGUAGE sql function when it is created.
const char* serverFunctionsSql() {
    // Order inside the script matters: a LANGUAGE sql function can name only tables and functions
    // that already exist, so helpers such as tavro__dia stand above their callers. PL/pgSQL bodies
    // resolve names when they run, which is why tavro_fis__grava_inconsistencia may name a pg_temp
    // table that is absent at creation. The statements are plain CREATE FUNCTION, so a second run
    // over the same schemas fails on the first function. Changing the argument types of a function
    // listed in kPublicFunctions or kInternalFunctions means changing its signature there too, or
    // grantsSql names a function that does not exist and the creation rolls back.
    return R"SQL(
CREATE EXTENSION IF NOT EXISTS pgcrypto;

-- Session values ------------------------------------------------------------------------

-- A session of the owner or of a superuser: the tools that load data and administrators. Every
-- other session is a storekeeper's login, whatever client it uses, and the suite's rules hold
-- for it. Reads only the server's catalogue of roles.
CREATE FUNCTION "TAVRO".tavro__sessao_privilegiada() RETURNS boolean LANGUAGE sql STABLE
    SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT coalesce((SELECT r.rolsuper OR pg_has_role(session_user, 'TAVRO_OWNER', 'MEMBER')
                       FROM pg_catalog.pg_roles r WHERE r.rolname = session_user), false) $$;

-- The clock offset is a setting of the session: only a privileged session may move its clock
-- (tests, demos); a storekeeper's dates are the server's.
CREATE FUNCTION "TAVRO".tavro__sysdate() RETURNS timestamp(0) LANGUAGE sql STABLE AS $$
    SELECT (date_trunc('second', statement_timestamp()::timestamp)
            + make_interval(secs => CASE WHEN "TAVRO".tavro__sessao_privilegiada()
                THEN coalesce(nullif(current_setting('tavro.clock_offset', true), ''), '0')::double precision
                ELSE 0 END))::timestamp(0) $$;

-- A session of the owner or of a superuser may act for a user (the tools that load data);
-- any other session is its login.
CREATE FUNCTION "TAVRO".tavro__user() RETURNS text LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN coalesce(nullif(current_setting('tavro.user', true), ''), '') <> ''
                 AND "TAVRO".tavro__sessao_privilegiada()
                THEN current_setting('tavro.user', true)
                ELSE upper(session_user::text) END $$;

-- A number given as text: it must spell one as a whole.
CREATE FUNCTION "TAVRO".tavro__numero_de(v text) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF v IS NULL THEN RETURN NULL; END IF;
    IF btrim(v) !~ '^[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][+-]?[0-9]+)?$' THEN
        RAISE EXCEPTION 'TAVRO-01722: número inválido: %', v;
    END IF;
    RETURN btrim(v)::numeric;
END $$;

-- A code written the shortest way: 10, not 10.000.
CREATE FUNCTION "TAVRO".tavro__numero(x numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN x IS NULL THEN '' ELSE trim_scale(x)::text END $$;

-- The companies the session may see and write: every one for a privileged session, else those
-- of the user's rows in USUARIO_EMPRESA. The row-level policies and the rules read it once per
-- statement.
CREATE FUNCTION "TAVRO".tavro__empresas_permitidas() RETURNS numeric[] LANGUAGE sql STABLE
    SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT CASE WHEN "TAVRO".tavro__sessao_privilegiada()
                THEN (SELECT coalesce(array_agg("CODIGO_EMPRESA"), '{}') FROM "TAVRO_FIS"."EMPRESA")
                ELSE (SELECT coalesce(array_agg("CODIGO_EMPRESA"), '{}') FROM "TAVRO"."USUARIO_EMPRESA"
                       WHERE "USERNAME" = "TAVRO".tavro__user()) END $$;

CREATE FUNCTION "TAVRO".tavro__set_empresa(e text) RETURNS void LANGUAGE plpgsql
    SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE codigo numeric;
BEGIN
    IF e IS NULL OR btrim(e) = '' THEN
        IF e IS NULL THEN RAISE EXCEPTION 'TAVRO-20004: informe a empresa'; END IF;
        RAISE EXCEPTION 'TAVRO-01722: número inválido: %', e;
    END IF;
    codigo := "TAVRO".tavro__numero_de(e);
    IF codigo <> 0 AND NOT EXISTS (SELECT 1 FROM "TAVRO_FIS"."EMPRESA" WHERE "CODIGO_EMPRESA" = codigo) THEN
        RAISE EXCEPTION 'TAVRO-20004: empresa % não cadastrada', "TAVRO".tavro__numero(codigo);
    END IF;
    -- The caller's permission decides: 0 (every company) shows only the permitted ones.
    IF codigo <> 0 AND NOT codigo = ANY ("TAVRO".tavro__empresas_permitidas()) THEN
        RAISE EXCEPTION 'TAVRO-20011: EMPRESA_NAO_PERMITIDA: usuário %, empresa %',
            "TAVRO".tavro__user(), "TAVRO".tavro__numero(codigo)
            USING ERRCODE = 'TV011', CONSTRAINT = 'TAVRO_EMPRESA_PERMITIDA';
    END IF;
    PERFORM set_config('tavro.empresa', trim_scale(codigo)::text, false);
END $$;

-- The session's company. A storekeeper can write the setting himself (SET tavro.empresa): a
-- company he may not see is refused here as SET_EMPRESA refuses it.
CREATE FUNCTION "TAVRO".tavro__get_empresa() RETURNS numeric LANGUAGE plpgsql
    SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE v text := current_setting('tavro.empresa', true); e numeric;
BEGIN
    IF v IS NOT NULL AND v <> '' THEN
        e := "TAVRO".tavro__numero_de(v);
        IF e <> 0 AND NOT e = ANY ("TAVRO".tavro__empresas_permitidas()) THEN
            RAISE EXCEPTION 'TAVRO-20011: EMPRESA_NAO_PERMITIDA: usuário %, empresa %',
                "TAVRO".tavro__user(), "TAVRO".tavro__numero(e)
                USING ERRCODE = 'TV011', CONSTRAINT = 'TAVRO_EMPRESA_PERMITIDA';
        END IF;
        RETURN e;
    END IF;
    -- Until the session chooses one, the user's own company is current.
    SELECT "CODIGO_EMPRESA" INTO e FROM "TAVRO"."USUARIO" WHERE "USERNAME" = "TAVRO".tavro__user();
    IF e IS NOT NULL THEN PERFORM set_config('tavro.empresa', trim_scale(e)::text, false); END IF;
    RETURN e;
END $$;

-- One of the user's own right flags; the column is one of the three, never a name the caller
-- makes up.
CREATE FUNCTION "TAVRO".tavro__usuario_flag(coluna text) RETURNS numeric LANGUAGE plpgsql STABLE
    SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE v numeric;
BEGIN
    IF coluna IS NULL OR coluna NOT IN ('NO_INSERT', 'NO_UPDATE', 'NO_DELETE') THEN
        RAISE EXCEPTION 'TAVRO-20003: direito desconhecido' USING ERRCODE = '22023';
    END IF;
    EXECUTE format('SELECT %I FROM "TAVRO"."USUARIO" WHERE "USERNAME" = $1', coluna)
        INTO v USING "TAVRO".tavro__user();
    RETURN v;
END $$;
CREATE FUNCTION "TAVRO".tavro__get_no_insert() RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT "TAVRO".tavro__usuario_flag('NO_INSERT') $$;
CREATE FUNCTION "TAVRO".tavro__get_no_update() RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT "TAVRO".tavro__usuario_flag('NO_UPDATE') $$;
CREATE FUNCTION "TAVRO".tavro__get_no_delete() RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT "TAVRO".tavro__usuario_flag('NO_DELETE') $$;

CREATE FUNCTION "TAVRO".tavro__set_nls_parameters() RETURNS void LANGUAGE sql AS $$
    SELECT set_config('tavro.nls_date_format', 'DD/MM/YYYY', false),
           set_config('tavro.nls_numeric_characters', ',.', false),
           set_config('tavro.nls_language', 'BRAZILIAN PORTUGUESE', false),
           set_config('tavro.nls_territory', 'BRAZIL', false) $$;
CREATE FUNCTION "TAVRO".tavro__get_nls_parameter(nome text) RETURNS text LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN upper(btrim(nome)) IN ('NLS_DATE_FORMAT', 'NLS_NUMERIC_CHARACTERS',
                                            'NLS_LANGUAGE', 'NLS_TERRITORY')
                THEN nullif(current_setting('tavro.' || lower(btrim(nome)), true), '') END $$;

-- SET ROLE r IDENTIFIED BY x: the server makes the role the session's current role, which it
-- allows only to a member of the role. The password stays with the client (the translator
-- sends the role alone): on the server the login's own password authenticates the storekeeper,
-- and the rights and rules below hold for the login with or without the role.
CREATE FUNCTION "TAVRO".tavro__set_role(papel text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('role', upper(btrim(papel)), false);
END $$;
CREATE FUNCTION "TAVRO".tavro__role_habilitada(papel text) RETURNS integer LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN current_user::text = upper(btrim(papel)) THEN 1 ELSE 0 END $$;

CREATE FUNCTION "TAVRO".tavro__permissao_empresa(e numeric) RETURNS integer LANGUAGE sql STABLE
    SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT CASE WHEN e IS NOT NULL AND EXISTS (
        SELECT 1 FROM "TAVRO"."USUARIO_EMPRESA"
         WHERE "USERNAME" = "TAVRO".tavro__user() AND "CODIGO_EMPRESA" = e) THEN 1 ELSE 0 END $$;

CREATE FUNCTION "TAVRO".tavro__verifica_bloqueio(material bigint, tipo text) RETURNS text
    LANGUAGE plpgsql STABLE AS $$
DECLARE t text;
BEGIN
    IF upper(btrim(coalesce(tipo, ''))) <> 'M' THEN
        RAISE EXCEPTION 'TAVRO-20003: tipo de bloqueio desconhecido: %', upper(btrim(coalesce(tipo, '')));
    END IF;
    IF material IS NULL THEN RETURN NULL; END IF;
    SELECT "TIPO" INTO t FROM "TAVRO_MAT"."HISTORICO_BLOQUEIO_MATERIAL"
     WHERE "CODIGO_MATERIAL" = material
     ORDER BY "DATA" DESC, "ID_HISTORICO_BLOQUEIO_MATERIAL" DESC LIMIT 1;
    RETURN coalesce(t, 'D');
END $$;

CREATE FUNCTION "TAVRO_FIS".tavro_fis__possui_filhos(conta numeric) RETURNS integer
    LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN conta IS NULL THEN NULL
                WHEN EXISTS (SELECT 1 FROM "TAVRO_FIS"."CONTA_CONTABIL"
                              WHERE "CODIGO_CONTA_PAI" = conta) THEN 1 ELSE 0 END $$;

CREATE FUNCTION "TAVRO_FRO".tavro_fro__descricao_equipamento(codigo numeric) RETURNS text
    LANGUAGE sql STABLE AS $$
    SELECT "DESCRICAO"::text FROM "TAVRO_FRO"."EQUIPAMENTO" WHERE "CODIGO_EQUIPAMENTO" = codigo $$;

-- Dates ---------------------------------------------------------------------------------

-- The day a date given as text falls on: "YYYY-MM-DD[ HH:MM:SS]" or "DD/MM/YYYY".
CREATE FUNCTION "TAVRO".tavro__dia(v text) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE s text := left(btrim(v), 10);
BEGIN
    BEGIN
        IF s ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' THEN RETURN to_date(s, 'YYYY-MM-DD')::timestamp; END IF;
        IF s ~ '^[0-9]{2}/[0-9]{2}/[0-9]{4}$' THEN RETURN to_date(s, 'DD/MM/YYYY')::timestamp; END IF;
    EXCEPTION WHEN others THEN NULL;
    END;
    RAISE EXCEPTION 'TAVRO-01861: data inválida: %', btrim(v);
END $$;

-- Stock, cost and conversion ------------------------------------------------------------
-- Quantities are summed in whole thousandths (exact), so a sum of the ledger equals the
-- balance kept beside it.

-- The on-hand quantity and the average cost read the ledger's balances ("SALDO_ESTOQUE", kept by
-- the ledger's trigger) less the ledger's rows after the day asked, which for today are none:
-- a call costs the same however long the material's ledger grows.
CREATE FUNCTION "TAVRO_MAT".tavro_mat__estoque_atual_almoxarifado(material bigint, almox bigint,
    data timestamp) RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN material IS NULL OR almox IS NULL OR data IS NULL THEN NULL ELSE
        coalesce((SELECT sum(s."QUANTIDADE") FROM "TAVRO_MAT"."SALDO_ESTOQUE" s
                   WHERE s."CODIGO_MATERIAL" = material AND s."CODIGO_ALMOXARIFADO" = almox), 0)
        - coalesce((SELECT sum(CASE "OPERACAO" WHEN 'E' THEN 1 ELSE -1 END * round("QUANTIDADE", 3))
                      FROM "TAVRO_MAT"."MOVIMENTO_ESTOQUE"
                     WHERE "CODIGO_MATERIAL" = material AND "CODIGO_ALMOXARIFADO" = almox
                       AND "DATA" >= date_trunc('day', data) + interval '1 day'), 0) END $$;
CREATE FUNCTION "TAVRO_MAT".tavro_mat__estoque_atual_almoxarifado(material bigint, almox bigint,
    data text) RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT "TAVRO_MAT".tavro_mat__estoque_atual_almoxarifado(material, almox, "TAVRO".tavro__dia(data)) $$;

-- Receipts (not the reversals of issues) up to the day: their value over their quantity.
CREATE FUNCTION "TAVRO_MAT".tavro_mat__custo_medio(material bigint, data timestamp, empresa numeric)
    RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN material IS NULL OR data IS NULL THEN NULL ELSE
        (SELECT (s.v - l.v) / nullif(s.q - l.q, 0)
           FROM (SELECT coalesce(sum("VALOR_ENTRADA"), 0) AS v,
                        coalesce(sum("QUANTIDADE_ENTRADA"), 0) AS q
                   FROM "TAVRO_MAT"."SALDO_ESTOQUE"
                  WHERE "CODIGO_MATERIAL" = material
                    AND (coalesce(empresa, 0) = 0 OR "CODIGO_EMPRESA" = empresa)) s,
                (SELECT coalesce(sum("QUANTIDADE" * "CUSTO_UNITARIO"), 0) AS v,
                        coalesce(sum(round("QUANTIDADE", 3)), 0) AS q
                   FROM "TAVRO_MAT"."MOVIMENTO_ESTOQUE"
                  WHERE "CODIGO_MATERIAL" = material AND "OPERACAO" = 'E' AND "ORIGEM" <> 'REQUISICAO'
                    AND "DATA" >= date_trunc('day', data) + interval '1 day'
                    AND (coalesce(empresa, 0) = 0 OR "CODIGO_EMPRESA" = empresa)) l) END $$;
CREATE FUNCTION "TAVRO_MAT".tavro_mat__custo_medio(material bigint, data text, empresa numeric)
    RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT "TAVRO_MAT".tavro_mat__custo_medio(material, "TAVRO".tavro__dia(data), empresa) $$;

CREATE FUNCTION "TAVRO_MAT".tavro_mat__quantidade_convertida(material bigint, quantidade numeric,
    unidade text) RETURNS numeric LANGUAGE plpgsql STABLE AS $$
DECLARE u text := upper(btrim(unidade)); propria text; fator numeric;
BEGIN
    IF material IS NULL OR quantidade IS NULL OR unidade IS NULL THEN RETURN NULL; END IF;
    SELECT "CODIGO_UNIDADE_MEDIDA" INTO propria FROM "TAVRO_MAT"."MATERIAL"
     WHERE "CODIGO_MATERIAL" = material;
    IF NOT FOUND THEN RETURN NULL; END IF;
    IF upper(btrim(propria)) = u THEN RETURN quantidade; END IF;
    SELECT "FATOR_CONVERSAO" INTO fator FROM "TAVRO_MAT"."UNIDADE_EQUIVALENTE"
     WHERE "CODIGO_MATERIAL" = material AND upper("CODIGO_UNIDADE_MEDIDA") = u;
    IF fator IS NOT NULL THEN RETURN quantidade * fator; END IF;
    SELECT "QUANTIDADE_CAIXA" INTO fator FROM "TAVRO_VEN"."PRODUTO"
     WHERE "CODIGO_MATERIAL" = material AND upper("CODIGO_UNIDADE_MEDIDA") = u
     ORDER BY "CODIGO_PRODUTO" LIMIT 1;
    IF fator IS NOT NULL THEN RETURN quantidade * fator; END IF;
    RETURN NULL;
END $$;

-- The quantity reserved of a material in a warehouse by the requisitions of the companies the
-- session may see, but one requisition's: the reservations' row-level rule written out, with
-- the owner's rights. Beneath the rule the material's index could not be used (a numeric
-- comparison may not run before a rule), and every reservation was read on every call.
CREATE FUNCTION "TAVRO_MAT".tavro_mat__reservado(material bigint, almox bigint, ano bigint,
    numero bigint) RETURNS numeric LANGUAGE sql STABLE
    SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT coalesce(sum(round(r."QUANTIDADE", 3)), 0) FROM "TAVRO_MAT"."REQUISICAO_RESERVADO" r
     WHERE r."CODIGO_MATERIAL" = material AND r."CODIGO_ALMOXARIFADO" = almox
       AND NOT (ano IS NOT NULL AND numero IS NOT NULL
                AND r."ANO_REQUISICAO" = ano AND r."NUMERO_REQUISICAO" = numero)
       AND EXISTS (SELECT 1 FROM "TAVRO_MAT"."REQUISICAO" q
                    WHERE q."ANO_REQUISICAO" = r."ANO_REQUISICAO"
                      AND q."NUMERO_REQUISICAO" = r."NUMERO_REQUISICAO"
                      AND q."CODIGO_EMPRESA" = ANY ("TAVRO".tavro__empresas_permitidas())) $$;

CREATE FUNCTION "TAVRO_MAT".tavro_mat__saldo_disponivel(material bigint, almox bigint,
    data timestamp, ano bigint, numero bigint) RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN material IS NULL OR almox IS NULL OR data IS NULL THEN NULL ELSE
        "TAVRO_MAT".tavro_mat__estoque_atual_almoxarifado(material, almox, data)
        - "TAVRO_MAT".tavro_mat__reservado(material, almox, ano, numero) END $$;
CREATE FUNCTION "TAVRO_MAT".tavro_mat__saldo_disponivel(material bigint, almox bigint,
    data text, ano bigint, numero bigint) RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT "TAVRO_MAT".tavro_mat__saldo_disponivel(material, almox, "TAVRO".tavro__dia(data), ano, numero) $$;
CREATE FUNCTION "TAVRO_MAT".tavro_mat__saldo_disponivel(material bigint, almox bigint,
    data timestamp) RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT "TAVRO_MAT".tavro_mat__saldo_disponivel(material, almox, data, NULL, NULL) $$;
CREATE FUNCTION "TAVRO_MAT".tavro_mat__saldo_disponivel(material bigint, almox bigint,
    data text) RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT "TAVRO_MAT".tavro_mat__saldo_disponivel(material, almox, "TAVRO".tavro__dia(data), NULL, NULL) $$;

CREATE FUNCTION "TAVRO_MAT".tavro_mat__permite_estoque_negativo(material bigint) RETURNS numeric
    LANGUAGE sql STABLE AS $$
    SELECT coalesce((SELECT coalesce("PERMITE_ESTOQUE_NEGATIVO", 0) FROM "TAVRO_MAT"."MATERIAL"
                      WHERE "CODIGO_MATERIAL" = material), 0) $$;

-- Average weekly consumption: the net quantity issued by requisitions in the twelve weeks
-- ending on the given day, divided by twelve.
CREATE FUNCTION "TAVRO_MAT".tavro_mat__consumo_medio(material bigint, data timestamp)
    RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN material IS NULL OR data IS NULL THEN NULL ELSE
        coalesce((SELECT sum(CASE "OPERACAO" WHEN 'S' THEN "QUANTIDADE" ELSE -"QUANTIDADE" END)
                    FROM "TAVRO_MAT"."MOVIMENTO_ESTOQUE"
                   WHERE "CODIGO_MATERIAL" = material AND "ORIGEM" = 'REQUISICAO'
                     AND "DATA" >= date_trunc('day', data) + interval '1 day' - interval '84 days'
                     AND "DATA" < date_trunc('day', data) + interval '1 day'), 0) / 12 END $$;
CREATE FUNCTION "TAVRO_MAT".tavro_mat__consumo_medio(material bigint, data text)
    RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT "TAVRO_MAT".tavro_mat__consumo_medio(material, "TAVRO".tavro__dia(data)) $$;

-- Sequences: drawn outside the caller's transaction by the server itself (a rollback leaves a
-- gap, two sessions never draw the same number). The suite's sequences number new
-- requisitions: a user who may not insert draws none.
CREATE FUNCTION "TAVRO".tavro__nextval(sequencia text) RETURNS bigint LANGUAGE plpgsql
    SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE nome text := upper(btrim(sequencia)); ponto integer := strpos(nome, '.');
BEGIN
    IF NOT "TAVRO".tavro__sessao_privilegiada()
       AND coalesce("TAVRO".tavro__usuario_flag('NO_INSERT'), 0) = 1 THEN
        RAISE EXCEPTION 'TAVRO-20012: SEM_DIREITO_INCLUIR: usuário %', "TAVRO".tavro__user()
            USING ERRCODE = 'TV012', CONSTRAINT = 'TAVRO_DIREITO_INCLUIR';
    END IF;
    IF ponto = 0 OR NOT EXISTS (
        SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
         WHERE c.relkind = 'S' AND n.nspname = left(nome, ponto - 1)
           AND n.nspname LIKE 'TAVRO%' AND c.relname = substr(nome, ponto + 1)) THEN
        RAISE EXCEPTION 'TAVRO-02289: a sequência % não existe', nome;
    END IF;
    RETURN nextval(format('%I.%I', left(nome, ponto - 1), substr(nome, ponto + 1))::regclass);
END $$;

-- Accounting ----------------------------------------------------------------------------

-- The accounting account an issue charged to `empenho` is posted to, or why there is none.
CREATE FUNCTION "TAVRO_FIS".tavro_fis__conta_contabilizacao_motivo(empresa numeric, empenho numeric,
    OUT conta numeric, OUT motivo text) LANGUAGE plpgsql STABLE AS $$
DECLARE achou boolean;
BEGIN
    IF empenho IS NULL THEN
        motivo := 'item sem empenho ou conta contábil informada'; RETURN;
    END IF;
    IF coalesce((SELECT "PLANO_CONTAS_UNIFICADO" FROM "TAVRO"."CONFIG_TAVRO" LIMIT 1), 0) = 1 THEN
        SELECT c."CODIGO_CONTA_CONTABIL" INTO conta FROM "TAVRO_FIS"."CONTA_CONTABIL" c
         WHERE c."CONTA" = empenho AND (c."CODIGO_EMPRESA" = empresa OR c."CODIGO_EMPRESA" IN
               (SELECT f."CODIGO_EMPRESA" FROM "TAVRO_FIS"."FILIAL" f WHERE f."CODIGO_EMPRESA_FILIAL" = empresa))
         ORDER BY (c."CODIGO_EMPRESA" = empresa) DESC LIMIT 1;
        IF conta IS NULL THEN
            motivo := 'conta contábil ' || "TAVRO".tavro__numero(empenho)
                      || ' não cadastrada para a empresa ' || "TAVRO".tavro__numero(empresa);
        ELSIF "TAVRO_FIS".tavro_fis__possui_filhos(conta) = 1 THEN
            conta := NULL;
            motivo := 'conta contábil ' || "TAVRO".tavro__numero(empenho) || ' é sintética (possui contas filhas)';
        END IF;
        RETURN;
    END IF;
    SELECT true, e."CODIGO_CONTA_CONTABIL" INTO achou, conta FROM "TAVRO_GER"."EMPENHO" e
     WHERE e."CODIGO_EMPENHO" = empenho;
    IF achou IS NULL THEN
        motivo := 'empenho ' || "TAVRO".tavro__numero(empenho) || ' não cadastrado';
    ELSIF conta IS NULL THEN
        motivo := 'empenho ' || "TAVRO".tavro__numero(empenho) || ' sem conta contábil para contabilização';
    END IF;
END $$;

-- A failed online posting keeps its inconsistency in the session until grava_inconsistencia
-- records it. The posting's write rolls back, and with it every table row and setting it
-- wrote, so the row is kept where a rollback does not reach: a prepared statement of the
-- session (tavro_inconsistencia_N, its row as a JSON literal), which lives until the session
-- ends or the row is recorded.
CREATE FUNCTION "TAVRO_FIS".tavro_fis__falha_ctb_online(empresa numeric, data timestamp,
    ano numeric, numero numeric, material bigint, empenho numeric) RETURNS void
    LANGUAGE plpgsql AS $$
DECLARE
    documento text := "TAVRO".tavro__numero(ano) || '/' || "TAVRO".tavro__numero(numero);
    motivo text := 'Material ' || "TAVRO".tavro__numero(material) || ': '
                   || (SELECT m.motivo FROM "TAVRO_FIS".tavro_fis__conta_contabilizacao_motivo(empresa, empenho) m);
    proximo integer := coalesce((SELECT max(substr(name, 22)::integer) FROM pg_prepared_statements
                                  WHERE name ~ '^tavro_inconsistencia_[0-9]+$'), 0) + 1;
BEGIN
    EXECUTE format('PREPARE tavro_inconsistencia_%s AS SELECT %L::jsonb', proximo,
                   jsonb_build_object('empresa', empresa, 'data', data, 'chave', numero,
                                      'especie', 'REQ', 'documento', documento, 'descricao', motivo));
    RAISE EXCEPTION 'TAVRO-20100: CTB_ONLINE - contabilização on-line da requisição % não realizada: %',
        documento, motivo;
END $$;

CREATE FUNCTION "TAVRO_FIS".tavro_fis__grava_inconsistencia() RETURNS void LANGUAGE plpgsql AS $$
DECLARE p record; linha jsonb;
BEGIN
    FOR p IN SELECT name FROM pg_prepared_statements
              WHERE name ~ '^tavro_inconsistencia_[0-9]+$' ORDER BY substr(name, 22)::integer LOOP
        EXECUTE 'EXECUTE ' || p.name INTO linha;
        INSERT INTO pg_temp."INCONSISTENCIA_CONTABILIZACAO"
            ("CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO")
        VALUES ((linha->>'empresa')::numeric, (linha->>'data')::timestamp,
                (linha->>'chave')::numeric, linha->>'especie', linha->>'documento',
                linha->>'descricao');
        EXECUTE 'DEALLOCATE ' || p.name;
    END LOOP;
END $$;

CREATE FUNCTION "TAVRO_FIS".tavro_fis__zera_inconsistencia() RETURNS void LANGUAGE plpgsql AS $$
DECLARE p record;
BEGIN
    FOR p IN SELECT name FROM pg_prepared_statements WHERE name ~ '^tavro_inconsistencia_[0-9]+$' LOOP
        EXECUTE 'DEALLOCATE ' || p.name;
    END LOOP;
    DELETE FROM pg_temp."INCONSISTENCIA_CONTABILIZACAO";
END $$;

-- Error texts ---------------------------------------------------------------------------

-- A quantity as the storekeeper reads it: 1.234,500.
CREATE FUNCTION "TAVRO".tavro__quantidade_pt(v text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
    SELECT translate(to_char(v::numeric, 'FM999,999,999,999,999,990.000'), ',.', '.,') $$;

CREATE FUNCTION "TAVRO".tavro__mensagem_erro(bruto text) RETURNS text LANGUAGE plpgsql STABLE AS $$
DECLARE m text[];
BEGIN
    IF bruto IS NULL THEN RETURN NULL; END IF;
    m := regexp_match(bruto, 'ESTOQUE_INSUFICIENTE: material (\S+), almoxarifado (\S+), saldo (\S+), quantidade (\S+)');
    IF m IS NOT NULL THEN
        RETURN format('Estoque insuficiente: o material %s tem saldo %s no almoxarifado %s e não pode '
                      'sair a quantidade %s. Outro usuário pode ter retirado este material antes; a '
                      'operação foi desfeita.', m[1], "TAVRO".tavro__quantidade_pt(m[3]), m[2],
                      "TAVRO".tavro__quantidade_pt(m[4]));
    END IF;
    m := regexp_match(bruto, 'ALMOXARIFADO_SEM_ESTOQUE: material (\S+), almoxarifado (\S+)');
    IF m IS NOT NULL THEN
        RETURN format('O almoxarifado %s não está cadastrado para o material %s: não há estoque de '
                      'onde retirar. Verifique o cadastro de Materiais.', m[2], m[1]);
    END IF;
    -- The embedded engine's texts are never translated; the server's are, so its errors are
    -- read by the SQLSTATE and the names the module puts in front of them
    -- (SQLSTATE 23505 constraint "K" table "S.T" column "C": text).
    m := regexp_match(bruto, 'UNIQUE constraint failed: ([A-Z_]+\.[A-Z_]+)');
    IF m IS NULL THEN
        m := regexp_match(bruto, '^SQLSTATE 23505(?: constraint "([^"]*)")?(?: table "([^"]*)")?');
        IF m IS NOT NULL THEN
            -- The server names the key and its table; a key without its table names it.
            m := ARRAY[coalesce(m[2], (SELECT n.nspname || '.' || c.relname FROM pg_constraint k
                                   JOIN pg_class c ON c.oid = k.conrelid
                                   JOIN pg_namespace n ON n.oid = c.relnamespace
                                  WHERE k.conname = m[1] AND n.nspname LIKE 'TAVRO%' LIMIT 1),
                                m[1], '?')];
        END IF;
    END IF;
    IF m IS NOT NULL THEN
        RETURN format('Registro duplicado: já existe um registro com esta chave em %s.', m[1]);
    END IF;
    IF bruto LIKE '%FOREIGN KEY constraint failed%' OR bruto ~ '^SQLSTATE 23503' THEN
        RETURN 'Operação não permitida: o registro faz referência a um cadastro inexistente ou '
               'possui registros dependentes.';
    END IF;
    m := regexp_match(bruto, 'NOT NULL constraint failed: ([A-Z_]+\.[A-Z_]+)\.([A-Z_0-9]+)');
    IF m IS NULL THEN
        m := regexp_match(bruto, '^SQLSTATE 23502[^:]* table "([^"]+)" column "([^"]+)"');
    END IF;
    IF m IS NOT NULL THEN
        RETURN format('O campo %s de %s deve ser preenchido.', m[2], m[1]);
    END IF;
    m := regexp_match(bruto, 'ORA-12899: [^"]*"([A-Z_0-9]+)"\."([A-Z_0-9]+)"\."([A-Z_0-9]+)" \(máximo: (\d+)\)');
    IF m IS NOT NULL THEN
        RETURN format('O texto do campo %s de %s.%s é longo demais: cabem no máximo %s caracteres.',
                      m[3], m[1], m[2], m[4]);
    END IF;
    -- The server refuses a text longer than its column without naming the column; the size
    -- is the type's, written alike in every language.
    IF bruto ~ '^SQLSTATE 22001' THEN
        m := regexp_match(bruto, 'varying\((\d+)\)');
        IF m IS NOT NULL THEN
            RETURN format('O texto de um dos campos é longo demais: cabem no máximo %s caracteres.', m[1]);
        END IF;
        RETURN 'O texto de um dos campos é longo demais.';
    END IF;
    m := regexp_match(bruto, '(?:CHECK constraint failed: |^SQLSTATE 23514 constraint ")([A-Z_0-9]+)\.([A-Z_0-9]+)\.([A-Z_0-9]+) NUMBER\((\d+),(\d+)\)');
    IF m IS NOT NULL THEN
        RETURN format('O valor do campo %s de %s.%s está fora da faixa permitida: um número de até '
                      '%s dígitos, %s deles decimais.', m[3], m[1], m[2], m[4], m[5]);
    END IF;
    IF bruto LIKE '%CHECK constraint failed%' OR bruto ~ '^SQLSTATE 23514' THEN
        RETURN 'Valor inválido: o registro não atende às regras do cadastro.';
    END IF;
    IF bruto LIKE '%database is locked%' OR bruto LIKE '%database is busy%'
       OR bruto ~ '^SQLSTATE (55P03|40P01|40001|57014)' THEN
        RETURN 'O banco de dados está ocupado por outro usuário. Aguarde um momento e tente novamente.';
    END IF;
    m := regexp_match(bruto, 'TAVRO-200(1[0-9]): ([A-Z_]+)(?:: ([^\n]*))?');
    IF m IS NOT NULL THEN
        RETURN "TAVRO".tavro__mensagem_regra(m[2], m[3]);
    END IF;
    IF bruto LIKE '%TAVRO-01979%' THEN
        RETURN 'Senha inválida para habilitar o perfil de acesso ao sistema.';
    END IF;
    m := regexp_match(bruto, 'no such table: (\S+)');
    IF m IS NULL THEN m := regexp_match(bruto, '^SQLSTATE 42P01[^:]*: [^"]*"([^"]+)"'); END IF;
    IF m IS NOT NULL THEN RETURN format('Tabela ou visão inexistente: %s.', m[1]); END IF;
    m := regexp_match(bruto, 'no such column: (\S+)');
    IF m IS NULL THEN m := regexp_match(bruto, '^SQLSTATE 42703[^:]*: [^"]*"([^"]+)"'); END IF;
    IF m IS NOT NULL THEN RETURN format('Identificador inválido: %s.', m[1]); END IF;
    -- Any other error of the server: its text without the code in front.
    IF bruto ~ '^SQLSTATE ' THEN RETURN regexp_replace(bruto, '^SQLSTATE [^:]*: ', ''); END IF;
    RETURN bruto;
END $$;
)SQL";
}

} // namespace suite::pg
