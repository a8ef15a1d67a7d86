#include "platform/sql/PgFunctions.h"

namespace sql {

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
)sql";
}

} // namespace sql
