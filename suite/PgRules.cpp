// The module's rules on PostgreSQL, enforced by the server for every storekeeper's login
// whatever client it uses: the rights NO_INSERT / NO_UPDATE / NO_DELETE, the companies the
// user may see (row-level security on the requisitions and their items), the material groups
// the user may requisition, the block of a material, the served state (a served requisition
// stays served), and the values the module derives (quantity in the material's own unit, unit
// value and item value from the average cost, the issue date from the requisition's date),
// recomputed on every write so a value a client sends is never trusted.
//
// Privileged sessions (the suite's owner, superusers: the tools that load data, administrators)
// are not held to the storekeeper's rules. Every session, privileged or not, takes the
// requisition's row lock before it writes one of its items: serving or unserving a requisition
// updates that row, so the items and the served state change one after the other and the
// ledger always equals what the served items say.
//
// Each refusal carries its own SQLSTATE (class TV) and constraint name, and a text
// "TAVRO-200nn: NAME: details" that tavro.pkg_erro.mensagem_erro turns into the module's
// sentence.
#include "suite/PgServerObjects.h"

namespace suite::pg {

// The rule triggers run BEFORE the write and may replace fields of NEW; the ledger's AFTER
// triggers then see the replaced values, so what is posted is the converted quantity. Helpers
// written in LANGUAGE sql are normally checked when created, so the tables and functions they name
// must exist first, and so must what the policies use. The policies on items and reservations name
// no company: their EXISTS reads REQUISICAO under that table's own policy, which filters it. They
// have no WITH CHECK, so PostgreSQL applies USING to written rows too.
const char* rulesSql() {
    // In tavro_mat__trg_item_regras, mudou must be computed before the derivation, or a changed
    // average cost would make an untouched row look edited and demand the update right. Moving an
    // item between requisitions 2024/7 and 2024/3 locks 3 first in either direction. An unchanged
    // key is locked once and velho copies cab. Despite its name, fator holds the converted
    // quantity, not a factor: 24 at an average of 1.23456 stores 1.2346 and 29.6304. If no typed
    // quantity is given, QUANTIDADE_RETIRADA stands in for it, in the material's own unit.
    // tavro__confere_empresa accepts a null company.
    return R"SQL(
CREATE FUNCTION "TAVRO".tavro__mensagem_regra(nome text, detalhe text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE nome
        WHEN 'EMPRESA_NAO_PERMITIDA' THEN
            'Operação não permitida: o usuário atual não tem permissão na empresa '
            || coalesce(substring(detalhe FROM 'empresa ([0-9.]+)'), '') || '.'
        WHEN 'SEM_DIREITO_INCLUIR' THEN
            'Operação não permitida: o usuário atual não tem permissão para incluir registros.'
        WHEN 'SEM_DIREITO_ALTERAR' THEN
            'Operação não permitida: o usuário atual não tem permissão para alterar registros.'
        WHEN 'SEM_DIREITO_EXCLUIR' THEN
            'Operação não permitida: o usuário atual não tem permissão para excluir registros.'
        WHEN 'GRUPO_NAO_PERMITIDO' THEN
            'Operação não permitida. O usuário atual não possui permissão de requisitar este produto !'
        WHEN 'MATERIAL_BLOQUEADO' THEN
            'Não é possível realizar esta operação com um material bloqueado !'
        WHEN 'REQUISICAO_ATENDIDA' THEN
            'Operação não permitida: uma requisição atendida não volta a ser não atendida.'
        WHEN 'UNIDADE_SEM_CONVERSAO' THEN
            'A quantidade não pode ser convertida para a unidade do material: '
            || coalesce(detalhe, '') || '.'
        ELSE nome END $$;

-- The user's flag (1: may not) for a privileged session is never set.
CREATE FUNCTION "TAVRO".tavro__sem_direito(coluna text) RETURNS boolean LANGUAGE sql STABLE
    SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT NOT "TAVRO".tavro__sessao_privilegiada()
           AND coalesce("TAVRO".tavro__usuario_flag(coluna), 0) = 1 $$;

CREATE FUNCTION "TAVRO".tavro__recusa_direito(coluna text) RETURNS void LANGUAGE plpgsql
    SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    CASE coluna
    WHEN 'NO_INSERT' THEN
        RAISE EXCEPTION 'TAVRO-20012: SEM_DIREITO_INCLUIR: usuário %', "TAVRO".tavro__user()
            USING ERRCODE = 'TV012', CONSTRAINT = 'TAVRO_DIREITO_INCLUIR';
    WHEN 'NO_UPDATE' THEN
        RAISE EXCEPTION 'TAVRO-20013: SEM_DIREITO_ALTERAR: usuário %', "TAVRO".tavro__user()
            USING ERRCODE = 'TV013', CONSTRAINT = 'TAVRO_DIREITO_ALTERAR';
    ELSE
        RAISE EXCEPTION 'TAVRO-20014: SEM_DIREITO_EXCLUIR: usuário %', "TAVRO".tavro__user()
            USING ERRCODE = 'TV014', CONSTRAINT = 'TAVRO_DIREITO_EXCLUIR';
    END CASE;
END $$;

CREATE FUNCTION "TAVRO".tavro__confere_empresa(e numeric) RETURNS void LANGUAGE plpgsql
    SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    IF e IS NOT NULL AND NOT e = ANY ("TAVRO".tavro__empresas_permitidas()) THEN
        RAISE EXCEPTION 'TAVRO-20011: EMPRESA_NAO_PERMITIDA: usuário %, empresa %',
            "TAVRO".tavro__user(), "TAVRO".tavro__numero(e)
            USING ERRCODE = 'TV011', CONSTRAINT = 'TAVRO_EMPRESA_PERMITIDA';
    END IF;
END $$;

-- Row-level security: a storekeeper sees and writes the requisitions of his companies only,
-- and the items and reservations of those requisitions. The owner (and so the posting
-- functions, which run with the owner's rights) and superusers are not subject to it.
ALTER TABLE "TAVRO_MAT"."REQUISICAO" ENABLE ROW LEVEL SECURITY;
CREATE POLICY "EMPRESA_PERMITIDA" ON "TAVRO_MAT"."REQUISICAO"
    USING ("CODIGO_EMPRESA" = ANY ((SELECT "TAVRO".tavro__empresas_permitidas())::numeric[]))
    WITH CHECK ("CODIGO_EMPRESA" = ANY ((SELECT "TAVRO".tavro__empresas_permitidas())::numeric[]));
ALTER TABLE "TAVRO_MAT"."ITEM_REQUISICAO" ENABLE ROW LEVEL SECURITY;
CREATE POLICY "EMPRESA_PERMITIDA" ON "TAVRO_MAT"."ITEM_REQUISICAO"
    USING (EXISTS (SELECT 1 FROM "TAVRO_MAT"."REQUISICAO" r
                    WHERE r."ANO_REQUISICAO" = "ITEM_REQUISICAO"."ANO_REQUISICAO"
                      AND r."NUMERO_REQUISICAO" = "ITEM_REQUISICAO"."NUMERO_REQUISICAO"));
ALTER TABLE "TAVRO_MAT"."REQUISICAO_RESERVADO" ENABLE ROW LEVEL SECURITY;
CREATE POLICY "EMPRESA_PERMITIDA" ON "TAVRO_MAT"."REQUISICAO_RESERVADO"
    USING (EXISTS (SELECT 1 FROM "TAVRO_MAT"."REQUISICAO" r
                    WHERE r."ANO_REQUISICAO" = "REQUISICAO_RESERVADO"."ANO_REQUISICAO"
                      AND r."NUMERO_REQUISICAO" = "REQUISICAO_RESERVADO"."NUMERO_REQUISICAO"));

-- The header: rights, company, served state.
CREATE FUNCTION "TAVRO_MAT".tavro_mat__trg_requisicao_regras() RETURNS trigger LANGUAGE plpgsql
    SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    IF "TAVRO".tavro__sessao_privilegiada() THEN
        RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    END IF;
    IF TG_OP = 'INSERT' THEN
        IF "TAVRO".tavro__sem_direito('NO_INSERT') THEN PERFORM "TAVRO".tavro__recusa_direito('NO_INSERT'); END IF;
        PERFORM "TAVRO".tavro__confere_empresa(NEW."CODIGO_EMPRESA");
        RETURN NEW;
    END IF;
    IF TG_OP = 'DELETE' THEN
        IF "TAVRO".tavro__sem_direito('NO_DELETE') THEN PERFORM "TAVRO".tavro__recusa_direito('NO_DELETE'); END IF;
        PERFORM "TAVRO".tavro__confere_empresa(OLD."CODIGO_EMPRESA");
        RETURN OLD;
    END IF;
    -- Saving a header again unchanged is no change.
    IF NEW IS NOT DISTINCT FROM OLD THEN RETURN NEW; END IF;
    IF "TAVRO".tavro__sem_direito('NO_UPDATE') THEN PERFORM "TAVRO".tavro__recusa_direito('NO_UPDATE'); END IF;
    PERFORM "TAVRO".tavro__confere_empresa(OLD."CODIGO_EMPRESA");
    PERFORM "TAVRO".tavro__confere_empresa(NEW."CODIGO_EMPRESA");
    IF OLD."ATENDIDA" = 1 AND NEW."ATENDIDA" IS DISTINCT FROM 1 THEN
        RAISE EXCEPTION 'TAVRO-20017: REQUISICAO_ATENDIDA: requisição %/%',
            "TAVRO".tavro__numero(OLD."ANO_REQUISICAO"), "TAVRO".tavro__numero(OLD."NUMERO_REQUISICAO")
            USING ERRCODE = 'TV017', CONSTRAINT = 'TAVRO_REQUISICAO_ATENDIDA';
    END IF;
    RETURN NEW;
END $$;

CREATE TRIGGER "TRG_REQUISICAO_REGRAS" BEFORE INSERT OR UPDATE OR DELETE ON "TAVRO_MAT"."REQUISICAO"
    FOR EACH ROW EXECUTE FUNCTION "TAVRO_MAT".tavro_mat__trg_requisicao_regras();

-- Locks the requisition's row (as an UPDATE of it does) until the transaction ends, and returns
-- it; nothing when there is none (a deleted requisition whose items go with it).
CREATE FUNCTION "TAVRO_MAT".tavro_mat__trava_requisicao(ano bigint, numero bigint)
    RETURNS "TAVRO_MAT"."REQUISICAO" LANGUAGE sql
    SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT r.* FROM "TAVRO_MAT"."REQUISICAO" r
     WHERE r."ANO_REQUISICAO" = ano AND r."NUMERO_REQUISICAO" = numero FOR NO KEY UPDATE $$;

-- The items: the requisition's lock for every session; for a storekeeper the derived values,
-- the rights, the companies, the material's group and its block.
CREATE FUNCTION "TAVRO_MAT".tavro_mat__trg_item_regras() RETURNS trigger LANGUAGE plpgsql
    SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    cab "TAVRO_MAT"."REQUISICAO";
    velho "TAVRO_MAT"."REQUISICAO";
    m record;
    fator numeric;
    e numeric;
    mudou boolean;
BEGIN
    -- What the client sent, before the derived values replace its own.
    mudou := TG_OP <> 'UPDATE' OR NEW IS DISTINCT FROM OLD;
    -- Both requisitions of an item that moves, in key order: two writers never wait for each
    -- other in a circle.
    IF TG_OP = 'UPDATE' AND (OLD."ANO_REQUISICAO", OLD."NUMERO_REQUISICAO")
                            < (NEW."ANO_REQUISICAO", NEW."NUMERO_REQUISICAO") THEN
        velho := "TAVRO_MAT".tavro_mat__trava_requisicao(OLD."ANO_REQUISICAO", OLD."NUMERO_REQUISICAO");
    END IF;
    IF TG_OP <> 'DELETE' THEN
        cab := "TAVRO_MAT".tavro_mat__trava_requisicao(NEW."ANO_REQUISICAO", NEW."NUMERO_REQUISICAO");
    END IF;
    IF TG_OP = 'DELETE' OR (OLD."ANO_REQUISICAO", OLD."NUMERO_REQUISICAO")
                           > (NEW."ANO_REQUISICAO", NEW."NUMERO_REQUISICAO") THEN
        velho := "TAVRO_MAT".tavro_mat__trava_requisicao(OLD."ANO_REQUISICAO", OLD."NUMERO_REQUISICAO");
    ELSIF TG_OP = 'UPDATE' AND velho."ANO_REQUISICAO" IS NULL THEN
        velho := cab;
    END IF;
    IF "TAVRO".tavro__sessao_privilegiada() THEN
        RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    END IF;

    IF TG_OP = 'DELETE' THEN
        -- The items of a requisition being deleted go with it: the header's rules decided.
        IF velho."ANO_REQUISICAO" IS NULL THEN RETURN OLD; END IF;
        IF "TAVRO".tavro__sem_direito('NO_DELETE') THEN PERFORM "TAVRO".tavro__recusa_direito('NO_DELETE'); END IF;
    END IF;

    IF TG_OP <> 'DELETE' AND cab."ANO_REQUISICAO" IS NOT NULL THEN
        -- The values the module derives, from the server's data.
        SELECT "CODIGO_UNIDADE_MEDIDA" AS unidade INTO m FROM "TAVRO_MAT"."MATERIAL"
         WHERE "CODIGO_MATERIAL" = NEW."CODIGO_MATERIAL";
        IF NEW."QUANTIDADE_DIGITADA_RET" IS NULL THEN
            NEW."QUANTIDADE_DIGITADA_RET" := NEW."QUANTIDADE_RETIRADA";
            NEW."CODIGO_UNIDADE_DIGITADA_RET" := m.unidade;
        END IF;
        IF NEW."CODIGO_UNIDADE_DIGITADA_RET" IS NULL THEN
            NEW."CODIGO_UNIDADE_DIGITADA_RET" := m.unidade;
        END IF;
        fator := "TAVRO_MAT".tavro_mat__quantidade_convertida(NEW."CODIGO_MATERIAL",
                     NEW."QUANTIDADE_DIGITADA_RET", NEW."CODIGO_UNIDADE_DIGITADA_RET");
        IF fator IS NULL AND m.unidade IS NOT NULL THEN
            RAISE EXCEPTION 'TAVRO-20019: UNIDADE_SEM_CONVERSAO: unidade % do material %',
                NEW."CODIGO_UNIDADE_DIGITADA_RET", "TAVRO".tavro__numero(NEW."CODIGO_MATERIAL")
                USING ERRCODE = 'TV019', CONSTRAINT = 'TAVRO_UNIDADE_CONVERSAO';
        END IF;
        NEW."QUANTIDADE_RETIRADA" := fator;
        NEW."DATA_ATENDIMENTO" := cab."DATA";
        NEW."VALOR_UNITARIO" := round(coalesce("TAVRO_MAT".tavro_mat__custo_medio(NEW."CODIGO_MATERIAL",
                                    cab."DATA", cab."CODIGO_EMPRESA"), 0), 4);
        NEW."REQUISICAO_VALOR" := round(NEW."QUANTIDADE_RETIRADA" * NEW."VALOR_UNITARIO", 4);
    END IF;

    IF TG_OP = 'UPDATE' THEN
        -- A row written as it is (the posting writing the values it derived, a row saved
        -- again) is no change of the storekeeper's.
        IF NOT mudou THEN RETURN NEW; END IF;
        IF "TAVRO".tavro__sem_direito('NO_UPDATE') THEN PERFORM "TAVRO".tavro__recusa_direito('NO_UPDATE'); END IF;
    ELSIF TG_OP = 'INSERT' THEN
        IF "TAVRO".tavro__sem_direito('NO_INSERT') THEN PERFORM "TAVRO".tavro__recusa_direito('NO_INSERT'); END IF;
    END IF;

    -- The companies: the requisition's and the warehouse's, before and after.
    IF TG_OP <> 'INSERT' THEN
        PERFORM "TAVRO".tavro__confere_empresa(velho."CODIGO_EMPRESA");
        SELECT a."CODIGO_EMPRESA" INTO e FROM "TAVRO_MAT"."ALMOXARIFADO" a
         WHERE a."CODIGO_ALMOXARIFADO" = OLD."CODIGO_ALMOXARIFADO";
        PERFORM "TAVRO".tavro__confere_empresa(e);
    END IF;
    IF TG_OP <> 'DELETE' THEN
        PERFORM "TAVRO".tavro__confere_empresa(cab."CODIGO_EMPRESA");
        SELECT a."CODIGO_EMPRESA" INTO e FROM "TAVRO_MAT"."ALMOXARIFADO" a
         WHERE a."CODIGO_ALMOXARIFADO" = NEW."CODIGO_ALMOXARIFADO";
        PERFORM "TAVRO".tavro__confere_empresa(e);
    END IF;

    -- The material's group must be one the user may requisition, for the material written and
    -- for the one given up.
    FOR m IN SELECT x.material FROM (VALUES
                 (CASE WHEN TG_OP <> 'INSERT' THEN OLD."CODIGO_MATERIAL" END),
                 (CASE WHEN TG_OP <> 'DELETE' THEN NEW."CODIGO_MATERIAL" END)) x(material)
              WHERE x.material IS NOT NULL LOOP
        IF NOT EXISTS (SELECT 1 FROM "TAVRO_MAT"."MATERIAL" t JOIN "TAVRO_MAT"."GRUPO_USUARIO" g
                           ON g."CODIGO_FAMILIA" = t."CODIGO_FAMILIA" AND g."CODIGO_GRUPO" = t."CODIGO_GRUPO"
                        WHERE t."CODIGO_MATERIAL" = m.material AND g."USUARIO" = "TAVRO".tavro__user()
                          AND g."AUTORIZA_REQUISICAO" = 1)
           AND EXISTS (SELECT 1 FROM "TAVRO_MAT"."MATERIAL" t WHERE t."CODIGO_MATERIAL" = m.material) THEN
            RAISE EXCEPTION 'TAVRO-20015: GRUPO_NAO_PERMITIDO: usuário %, material %',
                "TAVRO".tavro__user(), "TAVRO".tavro__numero(m.material)
                USING ERRCODE = 'TV015', CONSTRAINT = 'TAVRO_GRUPO_USUARIO';
        END IF;
    END LOOP;

    -- A blocked material is not issued.
    IF TG_OP <> 'DELETE' AND "TAVRO".tavro__verifica_bloqueio(NEW."CODIGO_MATERIAL", 'M') = 'B' THEN
        RAISE EXCEPTION 'TAVRO-20016: MATERIAL_BLOQUEADO: material %', "TAVRO".tavro__numero(NEW."CODIGO_MATERIAL")
            USING ERRCODE = 'TV016', CONSTRAINT = 'TAVRO_MATERIAL_BLOQUEADO';
    END IF;
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END $$;

CREATE TRIGGER "TRG_ITEM_REQUISICAO_REGRAS" BEFORE INSERT OR UPDATE OR DELETE
    ON "TAVRO_MAT"."ITEM_REQUISICAO"
    FOR EACH ROW EXECUTE FUNCTION "TAVRO_MAT".tavro_mat__trg_item_regras();

-- Reservations are the automatic requisitions' (the module only reads them): a storekeeper's
-- write needs the rights and the requisition's company.
CREATE FUNCTION "TAVRO_MAT".tavro_mat__trg_reservado_regras() RETURNS trigger LANGUAGE plpgsql
    SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE cab "TAVRO_MAT"."REQUISICAO";
BEGIN
    IF "TAVRO".tavro__sessao_privilegiada() THEN
        RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    END IF;
    IF TG_OP = 'INSERT' AND "TAVRO".tavro__sem_direito('NO_INSERT') THEN
        PERFORM "TAVRO".tavro__recusa_direito('NO_INSERT');
    ELSIF TG_OP = 'UPDATE' AND "TAVRO".tavro__sem_direito('NO_UPDATE') THEN
        PERFORM "TAVRO".tavro__recusa_direito('NO_UPDATE');
    ELSIF TG_OP = 'DELETE' AND "TAVRO".tavro__sem_direito('NO_DELETE') THEN
        PERFORM "TAVRO".tavro__recusa_direito('NO_DELETE');
    END IF;
    IF TG_OP <> 'INSERT' THEN
        SELECT r.* INTO cab FROM "TAVRO_MAT"."REQUISICAO" r
         WHERE r."ANO_REQUISICAO" = OLD."ANO_REQUISICAO" AND r."NUMERO_REQUISICAO" = OLD."NUMERO_REQUISICAO";
        PERFORM "TAVRO".tavro__confere_empresa(cab."CODIGO_EMPRESA");
    END IF;
    IF TG_OP <> 'DELETE' THEN
        SELECT r.* INTO cab FROM "TAVRO_MAT"."REQUISICAO" r
         WHERE r."ANO_REQUISICAO" = NEW."ANO_REQUISICAO" AND r."NUMERO_REQUISICAO" = NEW."NUMERO_REQUISICAO";
        PERFORM "TAVRO".tavro__confere_empresa(cab."CODIGO_EMPRESA");
    END IF;
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END $$;

CREATE TRIGGER "TRG_REQUISICAO_RESERVADO_REGRAS" BEFORE INSERT OR UPDATE OR DELETE
    ON "TAVRO_MAT"."REQUISICAO_RESERVADO"
    FOR EACH ROW EXECUTE FUNCTION "TAVRO_MAT".tavro_mat__trg_reservado_regras();
)SQL";
}

} // namespace suite::pg
