// The stock ledger on PostgreSQL: the triggers on the requisition items and on the
// requisition's ATENDIDA, with the behaviour of the embedded database's (Schema.cpp).
//
// An item of a served requisition posts an issue at the average cost; a change reverses what
// the ledger says the item posted and posts again; a delete reverses it. The balance moves
// relatively, in whole thousandths, and the guard reads the balance the same UPDATE wrote:
// the row is locked by that UPDATE, so a second storekeeper issuing the last unit waits for
// the first, then computes from the balance the first left and is refused. The ledger and the
// balances are written with the owner's rights only: a storekeeper cannot write them directly.
#include "suite/PgServerObjects.h"

namespace suite::pg {

// What one ledger row adds to its balance: the signed quantity, and the receipt that makes the
// average cost (quantity and value; not the reversals of issues).
#define TAVRO_PG_SALDO_Q(R)                                                                        \
    "CASE " R ".\"OPERACAO\" WHEN 'E' THEN 1 ELSE -1 END * round(" R ".\"QUANTIDADE\", 3)"
// True only for rows that count towards the average cost. The reversals that
// tavro_mat__estorna_item writes are 'E' rows too, but with origin 'REQUISICAO', so they raise the
// quantity and leave the receipt totals alone. A null origin makes the test null, and the CASE
// around it then takes its ELSE 0. The text carries no parentheses of its own, which is fine
// between WHEN and THEN but would bind wrongly next to an OR or a NOT. The argument is a quoted
// row name that becomes part of the SQL by literal concatenation.
#define TAVRO_PG_ENTRADA(R) R ".\"OPERACAO\" = 'E' AND " R ".\"ORIGEM\" <> 'REQUISICAO'"
// The receipt quantity is rounded to thousandths row by row, exactly as in TAVRO_PG_SALDO_Q, so a
// receipt moves both figures by the same amount: 10.0004 adds 10.000 to each. The return of an
// issue of 4 adds 4 to the quantity and 0 here. The space between the parameter R and the next
// quote must stay in all these macros: written together, R and the quote would open a C++ raw
// string literal, and the parameter would no longer be replaced.
#define TAVRO_PG_SALDO_E(R)                                                                        \
    "CASE WHEN " TAVRO_PG_ENTRADA(R) " THEN round(" R ".\"QUANTIDADE\", 3) ELSE 0 END"
// The value uses the quantity as stored, not the rounded one, times the unit cost, and is not
// rounded itself. Receipts of 10 at 2.50 and 5 at 4.00 give a value of 25 + 20 = 45 over an
// entered quantity of 15, an average of 3.00. Issues and their reversals contribute 0, so taking
// goods out and giving them back does not shift that average.
#define TAVRO_PG_SALDO_V(R)                                                                        \
    "CASE WHEN " TAVRO_PG_ENTRADA(R) " THEN " R ".\"QUANTIDADE\" * " R                             \
                                     ".\"CUSTO_UNITARIO\" ELSE 0 END"
// The order quantity, receipt quantity, receipt value is a contract: the balance trigger reads the
// three by position with INTO q, e, v, so swapping two here would store a value as a quantity
// without any error. An update of a ledger row takes the OLD triple off and adds the NEW one.
// Correcting a receipt from 10 to 12 at 2.50 subtracts 10, 10, 25 and adds 12, 12, 30. Since each
// half uses its own row's keys, a movement changed to another warehouse leaves one balance and
// enters the other.
#define TAVRO_PG_SALDO_DELTAS(R)                                                                   \
    TAVRO_PG_SALDO_Q(R) ", " TAVRO_PG_SALDO_E(R) ", " TAVRO_PG_SALDO_V(R)

// Returns a constant script that the caller must not free. Its statements are plain CREATEs, so a
// second run on the same schema fails, and the tables must exist before the triggers can be
// attached. An item's trigger calls tavro_mat__estorna_item for the old row, then
// tavro_mat__posta_item for the new one; that order returns the old quantity before the guard
// judges the new one. Both write the ledger, whose own trigger moves SALDO_ESTOQUE, while ESTOQUE
// is updated by the two functions directly. The upsert on SALDO_ESTOQUE needs a unique key on
// material, warehouse and company.
const char* ledgerSql() {
    // With 3 in stock, an issue of 5 leaves -2; the refusal reports -2 + 5 = 3 as the balance, and
    // the exception undoes the decrement. The posting's last UPDATE sets only item values, which
    // are not in the update trigger's column list, so it does not post again. A reversal uses the
    // net per warehouse: after 5 issued and 5 returned the net is 0 and HAVING drops it, so
    // repeating it gives nothing back twice. Its cost averages every issue row: 5 at 2.00,
    // returned, then 3 at 3.00 gives back 3 at 19 / 8 = 2.375.
    return R"SQL(
-- Every write of the ledger moves its balance in the same statement, with the owner's rights
-- (nobody else writes the balances). Two sessions moving one balance serialise on its row.
CREATE FUNCTION "TAVRO_MAT".tavro_mat__trg_movimento_saldo() RETURNS trigger LANGUAGE plpgsql
    SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE q numeric; e numeric; v numeric;
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        SELECT )SQL" TAVRO_PG_SALDO_DELTAS("OLD") R"SQL( INTO q, e, v;
        UPDATE "TAVRO_MAT"."SALDO_ESTOQUE" s
           SET "QUANTIDADE" = s."QUANTIDADE" - q, "QUANTIDADE_ENTRADA" = s."QUANTIDADE_ENTRADA" - e,
               "VALOR_ENTRADA" = s."VALOR_ENTRADA" - v
         WHERE s."CODIGO_MATERIAL" = OLD."CODIGO_MATERIAL"
           AND s."CODIGO_ALMOXARIFADO" = OLD."CODIGO_ALMOXARIFADO"
           AND s."CODIGO_EMPRESA" = OLD."CODIGO_EMPRESA";
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        SELECT )SQL" TAVRO_PG_SALDO_DELTAS("NEW") R"SQL( INTO q, e, v;
        INSERT INTO "TAVRO_MAT"."SALDO_ESTOQUE" AS s ("CODIGO_MATERIAL", "CODIGO_ALMOXARIFADO",
            "CODIGO_EMPRESA", "QUANTIDADE", "QUANTIDADE_ENTRADA", "VALOR_ENTRADA")
        VALUES (NEW."CODIGO_MATERIAL", NEW."CODIGO_ALMOXARIFADO", NEW."CODIGO_EMPRESA", q, e, v)
        ON CONFLICT ("CODIGO_MATERIAL", "CODIGO_ALMOXARIFADO", "CODIGO_EMPRESA") DO UPDATE
           SET "QUANTIDADE" = s."QUANTIDADE" + EXCLUDED."QUANTIDADE",
               "QUANTIDADE_ENTRADA" = s."QUANTIDADE_ENTRADA" + EXCLUDED."QUANTIDADE_ENTRADA",
               "VALOR_ENTRADA" = s."VALOR_ENTRADA" + EXCLUDED."VALOR_ENTRADA";
    END IF;
    RETURN NULL;
END $$;

CREATE TRIGGER "TRG_MOVIMENTO_ESTOQUE_SALDO" AFTER INSERT OR DELETE OR UPDATE OF "CODIGO_MATERIAL",
    "CODIGO_ALMOXARIFADO", "CODIGO_EMPRESA", "OPERACAO", "ORIGEM", "QUANTIDADE", "CUSTO_UNITARIO"
    ON "TAVRO_MAT"."MOVIMENTO_ESTOQUE"
    FOR EACH ROW EXECUTE FUNCTION "TAVRO_MAT".tavro_mat__trg_movimento_saldo();

-- Posts the issue of one item of a served requisition (nothing for another).
CREATE FUNCTION "TAVRO_MAT".tavro_mat__posta_item(ano bigint, numero bigint, material bigint,
    almox bigint, quantidade numeric, atendimento timestamp, empenho numeric) RETURNS void
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE r record; saldo numeric; custo numeric; empresa_almox numeric; dia timestamp;
BEGIN
    IF NOT quantidade > 0 THEN RETURN; END IF;
    SELECT q."CODIGO_EMPRESA", q."DATA", q."CODIGO_TIPO_MOVIMENTACAO", q."DOCUMENTO" INTO r
      FROM "TAVRO_MAT"."REQUISICAO" q
     WHERE q."ANO_REQUISICAO" = ano AND q."NUMERO_REQUISICAO" = numero AND q."ATENDIDA" = 1;
    IF NOT FOUND THEN RETURN; END IF;
    UPDATE "TAVRO_MAT"."ESTOQUE" e SET "QUANTIDADE" = round(e."QUANTIDADE", 3) - round(quantidade, 3)
     WHERE e."CODIGO_MATERIAL" = material AND e."CODIGO_ALMOXARIFADO" = almox
    RETURNING e."QUANTIDADE" INTO saldo;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'TAVRO-20002: ALMOXARIFADO_SEM_ESTOQUE: material %, almoxarifado %',
            "TAVRO".tavro__numero(material), "TAVRO".tavro__numero(almox);
    END IF;
    IF saldo < 0 AND "TAVRO_MAT".tavro_mat__permite_estoque_negativo(material) = 0 THEN
        RAISE EXCEPTION 'TAVRO-20001: ESTOQUE_INSUFICIENTE: material %, almoxarifado %, saldo %, quantidade %',
            "TAVRO".tavro__numero(material), "TAVRO".tavro__numero(almox),
            "TAVRO".tavro__numero(saldo + round(quantidade, 3)), "TAVRO".tavro__numero(quantidade)
            USING ERRCODE = 'TV001';
    END IF;
    dia := coalesce(atendimento, r."DATA");
    IF (SELECT c."CONTABILIZACAO_ONLINE" FROM "TAVRO"."CONFIG_TAVRO" c LIMIT 1) = 1
       AND (SELECT m.conta FROM "TAVRO_FIS".tavro_fis__conta_contabilizacao_motivo(r."CODIGO_EMPRESA", empenho) m) IS NULL THEN
        PERFORM "TAVRO_FIS".tavro_fis__falha_ctb_online(r."CODIGO_EMPRESA", dia, ano, numero, material, empenho);
    END IF;
    SELECT a."CODIGO_EMPRESA" INTO empresa_almox FROM "TAVRO_MAT"."ALMOXARIFADO" a
     WHERE a."CODIGO_ALMOXARIFADO" = almox;
    custo := round(coalesce("TAVRO_MAT".tavro_mat__custo_medio(material, dia, r."CODIGO_EMPRESA"), 0), 4);
    INSERT INTO "TAVRO_MAT"."MOVIMENTO_ESTOQUE" ("DATA", "CODIGO_EMPRESA", "CODIGO_ALMOXARIFADO",
        "CODIGO_MATERIAL", "CODIGO_TIPO_MOVIMENTACAO", "OPERACAO", "ORIGEM", "QUANTIDADE",
        "CUSTO_UNITARIO", "ANO_REQUISICAO", "NUMERO_REQUISICAO", "DOCUMENTO", "USUARIO")
    VALUES (dia, empresa_almox, almox, material, r."CODIGO_TIPO_MOVIMENTACAO", 'S', 'REQUISICAO',
            quantidade, custo, ano, numero, r."DOCUMENTO", "TAVRO".tavro__user());
    UPDATE "TAVRO_MAT"."ITEM_REQUISICAO" i
       SET "VALOR_UNITARIO" = custo, "REQUISICAO_VALOR" = round(quantidade * custo, 4)
     WHERE i."ANO_REQUISICAO" = ano AND i."NUMERO_REQUISICAO" = numero
       AND i."CODIGO_MATERIAL" = material;
END $$;

-- Gives back what the ledger says an item posted, net of its reversals, per warehouse.
CREATE FUNCTION "TAVRO_MAT".tavro_mat__estorna_item(ano bigint, numero bigint, material bigint)
    RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE m record;
BEGIN
    FOR m IN
        SELECT v."CODIGO_ALMOXARIFADO" AS almox, max(v."CODIGO_EMPRESA") AS empresa,
               max(v."CODIGO_TIPO_MOVIMENTACAO") AS tipo,
               sum(CASE v."OPERACAO" WHEN 'S' THEN 1 ELSE -1 END * round(v."QUANTIDADE", 3)) AS liquido,
               round(coalesce(sum(CASE v."OPERACAO" WHEN 'S' THEN v."QUANTIDADE" * v."CUSTO_UNITARIO" END)
                              / nullif(sum(CASE v."OPERACAO" WHEN 'S' THEN v."QUANTIDADE" END), 0), 0), 4) AS custo
          FROM "TAVRO_MAT"."MOVIMENTO_ESTOQUE" v
         WHERE v."ORIGEM" = 'REQUISICAO' AND v."ANO_REQUISICAO" = ano
           AND v."NUMERO_REQUISICAO" = numero AND v."CODIGO_MATERIAL" = material
         GROUP BY v."CODIGO_ALMOXARIFADO"
        HAVING sum(CASE v."OPERACAO" WHEN 'S' THEN 1 ELSE -1 END * round(v."QUANTIDADE", 3)) > 0
         ORDER BY v."CODIGO_ALMOXARIFADO"
    LOOP
        UPDATE "TAVRO_MAT"."ESTOQUE" e SET "QUANTIDADE" = round(e."QUANTIDADE", 3) + m.liquido
         WHERE e."CODIGO_MATERIAL" = material AND e."CODIGO_ALMOXARIFADO" = m.almox;
        INSERT INTO "TAVRO_MAT"."MOVIMENTO_ESTOQUE" ("DATA", "CODIGO_EMPRESA", "CODIGO_ALMOXARIFADO",
            "CODIGO_MATERIAL", "CODIGO_TIPO_MOVIMENTACAO", "OPERACAO", "ORIGEM", "QUANTIDADE",
            "CUSTO_UNITARIO", "ANO_REQUISICAO", "NUMERO_REQUISICAO", "DOCUMENTO", "USUARIO")
        VALUES ("TAVRO".tavro__sysdate(), m.empresa, m.almox, material, m.tipo, 'E', 'REQUISICAO',
                m.liquido, m.custo, ano, numero, 'ESTORNO', "TAVRO".tavro__user());
    END LOOP;
END $$;

CREATE FUNCTION "TAVRO_MAT".tavro_mat__trg_item_requisicao() RETURNS trigger LANGUAGE plpgsql
    SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM "TAVRO_MAT".tavro_mat__estorna_item(OLD."ANO_REQUISICAO", OLD."NUMERO_REQUISICAO",
                                                     OLD."CODIGO_MATERIAL");
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM "TAVRO_MAT".tavro_mat__posta_item(NEW."ANO_REQUISICAO", NEW."NUMERO_REQUISICAO",
            NEW."CODIGO_MATERIAL", NEW."CODIGO_ALMOXARIFADO", NEW."QUANTIDADE_RETIRADA",
            NEW."DATA_ATENDIMENTO", NEW."CODIGO_EMPENHO");
    END IF;
    RETURN NULL;
END $$;

CREATE TRIGGER "TRG_ITEM_REQUISICAO_AI" AFTER INSERT ON "TAVRO_MAT"."ITEM_REQUISICAO"
    FOR EACH ROW EXECUTE FUNCTION "TAVRO_MAT".tavro_mat__trg_item_requisicao();
CREATE TRIGGER "TRG_ITEM_REQUISICAO_AU" AFTER UPDATE OF "CODIGO_MATERIAL", "CODIGO_ALMOXARIFADO",
    "QUANTIDADE_RETIRADA", "ANO_REQUISICAO", "NUMERO_REQUISICAO" ON "TAVRO_MAT"."ITEM_REQUISICAO"
    FOR EACH ROW WHEN (OLD."CODIGO_MATERIAL" IS DISTINCT FROM NEW."CODIGO_MATERIAL"
        OR OLD."CODIGO_ALMOXARIFADO" IS DISTINCT FROM NEW."CODIGO_ALMOXARIFADO"
        OR OLD."QUANTIDADE_RETIRADA" IS DISTINCT FROM NEW."QUANTIDADE_RETIRADA"
        OR OLD."ANO_REQUISICAO" IS DISTINCT FROM NEW."ANO_REQUISICAO"
        OR OLD."NUMERO_REQUISICAO" IS DISTINCT FROM NEW."NUMERO_REQUISICAO")
    EXECUTE FUNCTION "TAVRO_MAT".tavro_mat__trg_item_requisicao();
CREATE TRIGGER "TRG_ITEM_REQUISICAO_AD" AFTER DELETE ON "TAVRO_MAT"."ITEM_REQUISICAO"
    FOR EACH ROW EXECUTE FUNCTION "TAVRO_MAT".tavro_mat__trg_item_requisicao();

-- A requisition that becomes served issues the items it already holds; one that stops being
-- served gives their stock back.
CREATE FUNCTION "TAVRO_MAT".tavro_mat__trg_requisicao_atendida() RETURNS trigger LANGUAGE plpgsql
    SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE i record;
BEGIN
    IF NEW."ATENDIDA" = 1 AND coalesce(OLD."ATENDIDA", 0) <> 1 THEN
        FOR i IN SELECT * FROM "TAVRO_MAT"."ITEM_REQUISICAO" t
                  WHERE t."ANO_REQUISICAO" = NEW."ANO_REQUISICAO"
                    AND t."NUMERO_REQUISICAO" = NEW."NUMERO_REQUISICAO"
                    AND t."QUANTIDADE_RETIRADA" > 0
                  ORDER BY t."CODIGO_MATERIAL" LOOP
            PERFORM "TAVRO_MAT".tavro_mat__posta_item(i."ANO_REQUISICAO", i."NUMERO_REQUISICAO",
                i."CODIGO_MATERIAL", i."CODIGO_ALMOXARIFADO", i."QUANTIDADE_RETIRADA",
                i."DATA_ATENDIMENTO", i."CODIGO_EMPENHO");
        END LOOP;
    ELSIF OLD."ATENDIDA" = 1 AND coalesce(NEW."ATENDIDA", 0) <> 1 THEN
        FOR i IN SELECT DISTINCT v."CODIGO_MATERIAL" FROM "TAVRO_MAT"."MOVIMENTO_ESTOQUE" v
                  WHERE v."ORIGEM" = 'REQUISICAO' AND v."ANO_REQUISICAO" = OLD."ANO_REQUISICAO"
                    AND v."NUMERO_REQUISICAO" = OLD."NUMERO_REQUISICAO"
                  ORDER BY v."CODIGO_MATERIAL" LOOP
            PERFORM "TAVRO_MAT".tavro_mat__estorna_item(OLD."ANO_REQUISICAO",
                                                         OLD."NUMERO_REQUISICAO", i."CODIGO_MATERIAL");
        END LOOP;
    END IF;
    RETURN NULL;
END $$;

CREATE TRIGGER "TRG_REQUISICAO_ATENDIDA" AFTER UPDATE OF "ATENDIDA" ON "TAVRO_MAT"."REQUISICAO"
    FOR EACH ROW WHEN (OLD."ATENDIDA" IS DISTINCT FROM NEW."ATENDIDA")
    EXECUTE FUNCTION "TAVRO_MAT".tavro_mat__trg_requisicao_atendida();
)SQL";
}

// Recomputes every balance from the ledger with the same macros the trigger uses, so both ways of
// keeping SALDO_ESTOQUE follow one definition. The two statements belong in one transaction: if
// the INSERT failed after a committed DELETE, the table would stay empty. Other sessions must not
// write the ledger meanwhile, because a movement's trigger could touch a balance between the two
// steps. Keys without movements get no row, whereas the trigger leaves a row of zeros behind when
// the last movement of a key is deleted.
const char* balanceRebuildSql() {
    // In the pieces that look like "sum()", the closing parenthesis belongs to the raw string's
    // end mark; the one that closes sum opens the next piece. The alias given to the macros must
    // be the one in the FROM clause, m. Rounding happens inside each sum, row by row, as in the
    // trigger; rounding the total instead could differ, since two rows of 0.0004 count as 0 but
    // their sum of 0.0008 would count as 0.001. A receipt of 10 at 2.50, an issue of 4 and its
    // reversal give 10, 10 and 25.
    return R"SQL(
DELETE FROM "TAVRO_MAT"."SALDO_ESTOQUE";
INSERT INTO "TAVRO_MAT"."SALDO_ESTOQUE" ("CODIGO_MATERIAL", "CODIGO_ALMOXARIFADO", "CODIGO_EMPRESA",
    "QUANTIDADE", "QUANTIDADE_ENTRADA", "VALOR_ENTRADA")
SELECT m."CODIGO_MATERIAL", m."CODIGO_ALMOXARIFADO", m."CODIGO_EMPRESA",
       sum()SQL" TAVRO_PG_SALDO_Q("m") R"SQL(), sum()SQL" TAVRO_PG_SALDO_E("m") R"SQL(),
       sum()SQL" TAVRO_PG_SALDO_V("m") R"SQL()
  FROM "TAVRO_MAT"."MOVIMENTO_ESTOQUE" m
 GROUP BY m."CODIGO_MATERIAL", m."CODIGO_ALMOXARIFADO", m."CODIGO_EMPRESA";
)SQL";
}

} // namespace suite::pg
