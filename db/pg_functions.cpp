/*
 * Builds the SQL statements that create T-SQL style functions in a PostgreSQL schema; running them
 * is left to the caller. Each entry of a fixed template list holds the marks @S and @V, and
 * pgFunctionStatements copies the templates one by one and fills in the schema name and the
 * version text. The results come out in list order, which has to be kept when they run, because an
 * old signature is dropped just before its successor is created. Nothing is cached or changed
 * between calls.
 */
#include "db/pg_functions.h"

namespace db::detail {

namespace {

// Edits s in place, from left to right. An empty `from` must not be passed: find would match at
// every position and the loop would not end.
void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    // The step by to.size() moves past the text just put in, so a replacement that itself contains
    // `from` is not expanded again. With "@S" to "app", "@S.len" becomes "app.len" and the search
    // goes on at the dot.
    for (std::size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size()) s.replace(p, from.size(), to);
}

// One statement per entry. CREATE OR REPLACE replaces a function only when its argument types
// match, so a changed signature needs a DROP entry ahead of it, as dateadd has; otherwise both
// overloads stay and calls may become ambiguous. The text overload of bo_convert_text hands
// date-like text to the timestamp overload. Week counts in datediff are based on 1970-01-04, a
// Sunday, so Saturday 2024-03-02 to Sunday 2024-03-03 counts as one week. Year counts likewise
// compare calendar years: 2023-12-31 to 2024-01-01 gives 1.
const char* const kStatements[] = {
    R"SQL(CREATE OR REPLACE FUNCTION @S.bo_functions_version() RETURNS text LANGUAGE sql IMMUTABLE
AS $f$ SELECT '@V'::text $f$)SQL",

    R"SQL(CREATE OR REPLACE FUNCTION @S.getdate() RETURNS timestamp LANGUAGE sql VOLATILE
AS $f$ SELECT date_trunc('second', clock_timestamp())::timestamp $f$)SQL",

    R"SQL(CREATE OR REPLACE FUNCTION @S.bo_date_unit(u text) RETURNS text LANGUAGE sql IMMUTABLE
AS $f$ SELECT CASE lower(u)
  WHEN 'year' THEN 'year' WHEN 'yy' THEN 'year' WHEN 'yyyy' THEN 'year'
  WHEN 'quarter' THEN 'quarter' WHEN 'qq' THEN 'quarter' WHEN 'q' THEN 'quarter'
  WHEN 'month' THEN 'month' WHEN 'mm' THEN 'month' WHEN 'm' THEN 'month'
  WHEN 'week' THEN 'week' WHEN 'wk' THEN 'week' WHEN 'ww' THEN 'week'
  WHEN 'day' THEN 'day' WHEN 'dd' THEN 'day' WHEN 'd' THEN 'day' WHEN 'dy' THEN 'day'
  WHEN 'y' THEN 'day' WHEN 'dayofyear' THEN 'day'
  WHEN 'hour' THEN 'hour' WHEN 'hh' THEN 'hour'
  WHEN 'minute' THEN 'minute' WHEN 'mi' THEN 'minute' WHEN 'n' THEN 'minute'
  WHEN 'second' THEN 'second' WHEN 'ss' THEN 'second' WHEN 's' THEN 'second'
  END $f$)SQL",

    // Month steps clamp to the month's last day (PostgreSQL's interval
    // arithmetic does so: 2024-03-31 minus 1 month is 2024-02-29).
    // One signature, numeric: whole numbers of any width and decimals reach
    // it; T-SQL truncates the step toward zero.
    R"SQL(DROP FUNCTION IF EXISTS @S.dateadd(text, bigint, timestamp))SQL",
    R"SQL(CREATE OR REPLACE FUNCTION @S.dateadd(u text, n numeric, x timestamp) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE k text := @S.bo_date_unit(u);
DECLARE i integer;
BEGIN
  IF k IS NULL THEN RAISE EXCEPTION 'dateadd: unknown date part ''%''', u USING ERRCODE = '22023'; END IF;
  IF n IS NULL OR x IS NULL THEN RETURN NULL; END IF;
  i := trunc(n)::integer;
  RETURN CASE k
    WHEN 'year' THEN x + make_interval(years => i)
    WHEN 'quarter' THEN x + make_interval(months => i * 3)
    WHEN 'month' THEN x + make_interval(months => i)
    WHEN 'week' THEN x + make_interval(weeks => i)
    WHEN 'day' THEN x + make_interval(days => i)
    WHEN 'hour' THEN x + make_interval(hours => i)
    WHEN 'minute' THEN x + make_interval(mins => i)
    ELSE x + make_interval(secs => i) END;
END $f$)SQL",

    // The number of unit boundaries crossed from a to b.
    R"SQL(CREATE OR REPLACE FUNCTION @S.datediff(u text, a timestamp, b timestamp) RETURNS integer
LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE k text := @S.bo_date_unit(u);
BEGIN
  IF k IS NULL THEN RAISE EXCEPTION 'datediff: unknown date part ''%''', u USING ERRCODE = '22023'; END IF;
  IF a IS NULL OR b IS NULL THEN RETURN NULL; END IF;
  RETURN CASE k
    WHEN 'year' THEN extract(year FROM b)::int - extract(year FROM a)::int
    WHEN 'quarter' THEN (extract(year FROM b)::int * 4 + (extract(month FROM b)::int - 1) / 3)
                      - (extract(year FROM a)::int * 4 + (extract(month FROM a)::int - 1) / 3)
    WHEN 'month' THEN (extract(year FROM b)::int * 12 + extract(month FROM b)::int)
                    - (extract(year FROM a)::int * 12 + extract(month FROM a)::int)
    WHEN 'week' THEN (floor((b::date - date '1970-01-04') / 7.0) - floor((a::date - date '1970-01-04') / 7.0))::int
    WHEN 'day' THEN b::date - a::date
    WHEN 'hour' THEN (floor(extract(epoch FROM b) / 3600) - floor(extract(epoch FROM a) / 3600))::int
    WHEN 'minute' THEN (floor(extract(epoch FROM b) / 60) - floor(extract(epoch FROM a) / 60))::int
    ELSE (floor(extract(epoch FROM b)) - floor(extract(epoch FROM a)))::int END;
END $f$)SQL",

    // T-SQL len ignores trailing blanks.
    R"SQL(CREATE OR REPLACE FUNCTION @S.len(s text) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
AS $f$ SELECT length(rtrim(s, ' ')) $f$)SQL",
    R"SQL(CREATE OR REPLACE FUNCTION @S.len(x numeric) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
AS $f$ SELECT length(x::text) $f$)SQL",

    R"SQL(CREATE OR REPLACE FUNCTION @S.bo_datetime(x timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE
AS $f$ SELECT x $f$)SQL",
    R"SQL(CREATE OR REPLACE FUNCTION @S.bo_datetime(x text) RETURNS timestamp LANGUAGE sql STABLE
AS $f$ SELECT x::timestamp $f$)SQL",

    // convert(char(n), x, style)
    R"SQL(CREATE OR REPLACE FUNCTION @S.bo_convert_text(x timestamp, style integer, n integer) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE r text;
BEGIN
  IF x IS NULL THEN RETURN NULL; END IF;
  r := to_char(x, CASE coalesce(style, 120)
    WHEN 23 THEN 'YYYY-MM-DD' WHEN 111 THEN 'YYYY/MM/DD' WHEN 11 THEN 'YY/MM/DD'
    WHEN 120 THEN 'YYYY-MM-DD HH24:MI:SS' WHEN 20 THEN 'YYYY-MM-DD HH24:MI:SS'
    WHEN 121 THEN 'YYYY-MM-DD HH24:MI:SS.MS' WHEN 21 THEN 'YYYY-MM-DD HH24:MI:SS.MS'
    WHEN 112 THEN 'YYYYMMDD' WHEN 12 THEN 'YYMMDD' WHEN 102 THEN 'YYYY.MM.DD'
    WHEN 101 THEN 'MM/DD/YYYY' WHEN 103 THEN 'DD/MM/YYYY'
    WHEN 108 THEN 'HH24:MI:SS' WHEN 8 THEN 'HH24:MI:SS' END);
  IF r IS NULL THEN RAISE EXCEPTION 'convert: unsupported date style %', style USING ERRCODE = '22023'; END IF;
  RETURN left(r, n);
END $f$)SQL",
    R"SQL(CREATE OR REPLACE FUNCTION @S.bo_convert_text(x text, style integer, n integer) RETURNS text
LANGUAGE plpgsql STABLE AS $f$
BEGIN
  IF x IS NULL THEN RETURN NULL; END IF;
  IF (style IS NOT NULL AND x ~ '^\d{4}[-/]\d{2}[-/]\d{2}([ T]\d{2}:\d{2}(:\d{2}(\.\d+)?)?)? *$')
     OR (style IS NULL AND x ~ '^\d{4}[-/]\d{2}[-/]\d{2}[ T]\d{2}:\d{2}(:\d{2}(\.\d+)?)? *$') THEN
    RETURN @S.bo_convert_text(x::timestamp, style, n);
  END IF;
  RETURN left(x, n);
END $f$)SQL",
    R"SQL(CREATE OR REPLACE FUNCTION @S.bo_convert_text(x integer, style integer, n integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $f$ SELECT left(x::text, n) $f$)SQL",
    R"SQL(CREATE OR REPLACE FUNCTION @S.bo_convert_text(x bigint, style integer, n integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $f$ SELECT left(x::text, n) $f$)SQL",
    R"SQL(CREATE OR REPLACE FUNCTION @S.bo_convert_text(x numeric, style integer, n integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $f$ SELECT left(x::text, n) $f$)SQL",
    R"SQL(CREATE OR REPLACE FUNCTION @S.bo_convert_text(x double precision, style integer, n integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $f$ SELECT left(x::text, n) $f$)SQL",
};

}  // namespace

// The schema name goes into the SQL exactly as given, without quoting, so a name that needs double
// quotes must arrive with them. An empty name would leave ".getdate()" and the like, which
// PostgreSQL rejects.
std::vector<std::string> pgFunctionStatements(const std::string& schema) {
    std::vector<std::string> out;
    for (const char* s : kStatements) {
        // The templates are shared constants, so the marks are filled in on a copy and each call
        // starts from the untouched text.
        std::string t = s;
        replaceAll(t, "@S", schema);
        // The version mark stands in the body of bo_functions_version, so a query on that function
        // tells which set a schema holds. Change kPgFunctionsVersion together with the templates,
        // or the old and new sets report the same text.
        replaceAll(t, "@V", kPgFunctionsVersion);
        out.push_back(std::move(t));
    }
    return out;
}

}  // namespace db::detail
