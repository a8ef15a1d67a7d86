/*
 * Hands back one SQL script that creates the pg_temp.ora_* functions the emitted statements call,
 * so each body below is the meaning of one such call. Overloads choose by argument type: ora_text
 * and ora_trunc act on a number, a text or a timestamp according to what the engine sees. Bodies
 * that are one expression are SQL functions, while those that loop or raise an error are plpgsql.
 * The statements are plain CREATE FUNCTION without OR REPLACE, so running the script twice in one
 * session fails. Order counts as well: the two-argument ora_substr calls the three-argument one,
 * which must already exist when its body is checked.
 */
#include "platform/sql/PgFunctions.h"

namespace sql {

// Positions and matches count from 1. ora_substr('abc', -2, 5) starts at 3 - 2 + 1 = 2 and gives
// 'bc'; an empty result becomes NULL. ora_decode returns the place of the first match, or 0.
// ora_chr and ora_ascii read a character's UTF-8 bytes as one base-256 number: 195 * 256 + 169 =
// 50089 is 'é'. ora_add_months keeps a month's last day last, so 28/02/2023 plus 1 is 31/03/2023.
// ora_months_between counts leftover days over 31: 15 March against 1 March is 14/31.
// ora_rownum_limit turns "< 3" into 2 and "<= 2.5" into 2; NULL gives 0 rows.
const char* pgSessionFunctionsSql() {
    // SQL functions: the planner inlines them, and it keeps an argument evaluated once where
    // inlining would repeat a volatile or costly one.
    return R"sql(
CREATE FUNCTION pg_temp.ora_text(x numeric) RETURNS text LANGUAGE sql IMMUTABLE
    AS $$ SELECT trim_scale(x)::text $$;
CREATE FUNCTION pg_temp.ora_text(x double precision) RETURNS text LANGUAGE sql IMMUTABLE
    AS $$ SELECT trim_scale(x::numeric)::text $$;
CREATE FUNCTION pg_temp.ora_text(x bigint) RETURNS text LANGUAGE sql IMMUTABLE
    AS $$ SELECT x::text $$;
CREATE FUNCTION pg_temp.ora_text(x integer) RETURNS text LANGUAGE sql IMMUTABLE
    AS $$ SELECT x::text $$;
CREATE FUNCTION pg_temp.ora_text(x text) RETURNS text LANGUAGE sql IMMUTABLE
    AS $$ SELECT x $$;
CREATE FUNCTION pg_temp.ora_text(x timestamp) RETURNS text LANGUAGE sql IMMUTABLE
    AS $$ SELECT to_char(x, 'DD/MM/YYYY') $$;
CREATE FUNCTION pg_temp.ora_to_char(x numeric, mask text) RETURNS text LANGUAGE sql IMMUTABLE
    AS $$ SELECT CASE WHEN strpos(r, '#') > 0
                      THEN repeat('#', length(regexp_replace(mask, '^[Ff][Mm]', '')) + 1)
                      ELSE r END
          FROM (SELECT to_char(x, mask) AS r) AS t $$;
CREATE FUNCTION pg_temp.ora_trunc(x numeric) RETURNS numeric LANGUAGE sql IMMUTABLE
    AS $$ SELECT trunc(x) $$;
CREATE FUNCTION pg_temp.ora_trunc(x double precision) RETURNS numeric LANGUAGE sql IMMUTABLE
    AS $$ SELECT trunc(x::numeric) $$;
CREATE FUNCTION pg_temp.ora_trunc(x bigint) RETURNS bigint LANGUAGE sql IMMUTABLE
    AS $$ SELECT x $$;
CREATE FUNCTION pg_temp.ora_trunc(x timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE
    AS $$ SELECT date_trunc('day', x) $$;
CREATE FUNCTION pg_temp.ora_trunc(x text) RETURNS timestamp LANGUAGE sql IMMUTABLE
    AS $$ SELECT date_trunc('day', x::timestamp) $$;
CREATE FUNCTION pg_temp.ora_mod(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE
    AS $$ SELECT CASE WHEN b = 0 THEN a ELSE mod(a, b) END $$;
CREATE FUNCTION pg_temp.ora_substr(s text, p numeric, n numeric) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN s IS NULL OR p IS NULL OR n IS NULL OR trunc(n) < 1 THEN NULL
        WHEN trunc(p) < 0 AND -trunc(p) > length(s) THEN NULL
        ELSE nullif(substr(s, (CASE WHEN trunc(p) = 0 THEN 1
                                    WHEN trunc(p) > 0 THEN trunc(p)
                                    ELSE length(s) + trunc(p) + 1 END)::integer,
                           trunc(n)::integer), '')
    END $$;
CREATE FUNCTION pg_temp.ora_substr(s text, p numeric) RETURNS text LANGUAGE sql IMMUTABLE
    AS $$ SELECT pg_temp.ora_substr(s, p, length(s)::numeric) $$;
CREATE FUNCTION pg_temp.ora_decode(x anycompatible, VARIADIC s anycompatiblearray)
    RETURNS integer LANGUAGE sql IMMUTABLE AS $$
    SELECT coalesce((SELECT i FROM generate_subscripts(s, 1) AS i
                     WHERE s[i] IS NOT DISTINCT FROM x ORDER BY i LIMIT 1), 0) $$;
CREATE FUNCTION pg_temp.ora_greatest(VARIADIC a anycompatiblearray) RETURNS anycompatible
    LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN array_position(a, NULL) IS NULL THEN (SELECT max(v) FROM unnest(a) v) END $$;
CREATE FUNCTION pg_temp.ora_least(VARIADIC a anycompatiblearray) RETURNS anycompatible
    LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN array_position(a, NULL) IS NULL THEN (SELECT min(v) FROM unnest(a) v) END $$;
CREATE FUNCTION pg_temp.ora_power(a numeric, b numeric) RETURNS numeric LANGUAGE plpgsql
    IMMUTABLE AS $$
BEGIN
    IF (a < 0 AND b <> trunc(b)) OR (a = 0 AND b < 0) THEN
        RAISE EXCEPTION 'TAVRO-01428: argumento ''%'' fora do intervalo', trim_scale(a);
    END IF;
    RETURN power(a, b);
END $$;
CREATE FUNCTION pg_temp.ora_instr(s text, t text, p numeric DEFAULT 1, n numeric DEFAULT 1)
    RETURNS integer LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    ls integer;
    lt integer;
    pos integer;
    found integer := 0;
BEGIN
    IF s IS NULL OR t IS NULL OR p IS NULL OR n IS NULL THEN
        RETURN NULL;
    END IF;
    IF trunc(n) < 1 THEN
        RAISE EXCEPTION 'TAVRO-01428: argumento ''%'' fora do intervalo', trim_scale(n);
    END IF;
    ls := length(s);
    lt := length(t);
    pos := greatest(least(trunc(p), ls + 1), -ls - 1);
    IF pos > 0 THEN
        FOR i IN pos .. ls - lt + 1 LOOP
            IF substr(s, i, lt) = t THEN
                found := found + 1;
                IF found = trunc(n) THEN
                    RETURN i;
                END IF;
            END IF;
        END LOOP;
    ELSIF pos < 0 THEN
        FOR i IN REVERSE least(ls + pos + 1, ls - lt + 1) .. 1 LOOP
            IF substr(s, i, lt) = t THEN
                found := found + 1;
                IF found = trunc(n) THEN
                    RETURN i;
                END IF;
            END IF;
        END LOOP;
    END IF;
    RETURN 0;
END $$;
CREATE FUNCTION pg_temp.ora_lpad(s text, n numeric, c text DEFAULT ' ') RETURNS text
    LANGUAGE sql IMMUTABLE STRICT
    AS $$ SELECT nullif(lpad(s, least(trunc(n), 32767)::integer, c), '') $$;
CREATE FUNCTION pg_temp.ora_rpad(s text, n numeric, c text DEFAULT ' ') RETURNS text
    LANGUAGE sql IMMUTABLE STRICT
    AS $$ SELECT nullif(rpad(s, least(trunc(n), 32767)::integer, c), '') $$;
CREATE FUNCTION pg_temp.ora_translate(s text, f text, t text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT nullif(translate(s, f, t), '') $$;
CREATE FUNCTION pg_temp.ora_chr(n numeric) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    hex text;
    r text;
BEGIN
    IF n IS NULL THEN
        RETURN NULL;
    END IF;
    IF trunc(n) >= 1 AND trunc(n) <= 4294967295 THEN
        hex := to_hex(trunc(n)::bigint);
        BEGIN
            r := convert_from(decode(lpad(hex, length(hex) + length(hex) % 2, '0'), 'hex'),
                              'UTF8');
        EXCEPTION WHEN others THEN
            r := NULL;
        END;
        IF length(r) = 1 THEN
            RETURN r;
        END IF;
    END IF;
    RAISE EXCEPTION 'TAVRO-01428: argumento ''%'' fora do intervalo', trim_scale(n);
END $$;
CREATE FUNCTION pg_temp.ora_ascii(s text) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    b bytea := convert_to(substr(s, 1, 1), 'UTF8');
    r numeric := 0;
BEGIN
    IF s IS NULL THEN
        RETURN NULL;
    END IF;
    FOR i IN 0 .. length(b) - 1 LOOP
        r := r * 256 + get_byte(b, i);
    END LOOP;
    RETURN r;
END $$;
CREATE FUNCTION pg_temp.ora_trim_character(c text) RETURNS text LANGUAGE plpgsql IMMUTABLE
    AS $$
BEGIN
    IF length(c) <> 1 THEN
        RAISE EXCEPTION 'TAVRO-30001: o conjunto de corte deve ter um só caractere';
    END IF;
    RETURN c;
END $$;
CREATE FUNCTION pg_temp.ora_add_months(d timestamp, n numeric) RETURNS timestamp
    LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
    r timestamp;
BEGIN
    IF abs(trunc(n)) <= 120000 THEN
        r := d + make_interval(months => trunc(n)::integer);
        IF date_trunc('day', d) = date_trunc('month', d) + interval '1 month - 1 day' THEN
            r := date_trunc('month', r) + interval '1 month - 1 day' + (d - date_trunc('day', d));
        END IF;
        IF extract(year FROM r) BETWEEN 1 AND 9999 THEN
            RETURN r;
        END IF;
    END IF;
    RAISE EXCEPTION 'TAVRO-01841: o ano deve estar entre 1 e 9999';
END $$;
CREATE FUNCTION pg_temp.ora_last_day(d timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE
    AS $$ SELECT date_trunc('month', d) + interval '1 month - 1 day' + (d - date_trunc('day', d))
    $$;
CREATE FUNCTION pg_temp.ora_months_between(a timestamp, b timestamp) RETURNS numeric
    LANGUAGE sql IMMUTABLE AS $$
    SELECT (extract(year FROM a) - extract(year FROM b)) * 12
           + extract(month FROM a) - extract(month FROM b)
           + CASE WHEN extract(day FROM a) = extract(day FROM b)
                       OR (date_trunc('day', a) = date_trunc('month', a) + interval '1 month - 1 day'
                           AND date_trunc('day', b)
                               = date_trunc('month', b) + interval '1 month - 1 day')
                  THEN 0
                  ELSE (extract(epoch FROM a - date_trunc('month', a))
                        - extract(epoch FROM b - date_trunc('month', b))) / (86400 * 31) END $$;
CREATE FUNCTION pg_temp.ora_rownum_limit(n numeric, strict numeric) RETURNS bigint
    LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN n IS NULL THEN 0
                ELSE greatest(least(CASE WHEN strict = 1 THEN ceil(n) - 1 ELSE floor(n) END,
                                    9000000000000000000), 0)::bigint END $$;
)sql";
}

} // namespace sql
