# shellcheck shell=bash disable=SC2154
# Catalog versions and upgrades in place; sourced by create-catalog, which
# sets $db (the folder of the schemas) and $me (its own name for messages).
#
# A catalog records the version of its schema: SQLite in PRAGMA user_version,
# PostgreSQL in the one-row table zemt_schema_version. Version 1 is the tables
# the program reads and writes. Every later version N is one step, the file
# db/KIND/upgrade/NNN-what.sql (NNN = N with leading zeros), which brings a
# catalog of version N-1 to N; schema.sql makes the newest version at once.
# The newest version is the number of the last step: adding a step is adding
# its file (and the same objects to schema.sql, which new catalogs are made
# from). Catalogs made before versions were recorded say nothing; their
# version is told from the objects they hold.

catalog_fail() {
  echo "$me: $*" >&2
  exit 1
}

# The steps of KIND, in order; their numbers must run 2, 3, ... without gaps.
upgrade_steps() {
  local kind=$1 expected=2 step number
  for step in "$db/$kind"/upgrade/[0-9][0-9][0-9]-*.sql; do
    [ -e "$step" ] || continue
    number=$(basename "$step")
    number=$((10#${number%%-*}))
    [ "$number" = "$expected" ] ||
      catalog_fail "the upgrade steps in $db/$kind/upgrade go from version $((expected - 1)) to $number"
    echo "$step"
    expected=$((expected + 1))
  done
}

latest_version() {
  local steps
  steps=$(upgrade_steps "$1")
  echo $((1 + $(grep -c . <<<"$steps")))
}

# The steps that bring a catalog of version FROM to the newest, one after the
# other.
steps_after() {
  local kind=$1 from=$2 step number
  upgrade_steps "$kind" | while read -r step; do
    number=$(basename "$step")
    number=$((10#${number%%-*}))
    [ "$number" -le "$from" ] || cat "$step"
  done
}

# --- SQLite ------------------------------------------------------------------

# Reads without writing, without following a link, without root's ~/.sqliterc.
sqlite_read() {
  sqlite3 -init /dev/null -batch -nofollow -readonly "$target" "$@"
}

# Sets recorded (0 when none is) and found (the version its objects show).
# Anything but a catalog is refused before a byte of it is written.
sqlite_versions() {
  [ ! -L "$target" ] || catalog_fail "$target is a symbolic link; name the catalog itself"
  [ -e "$target" ] || catalog_fail "there is no catalog at $target"
  [ -f "$target" ] || catalog_fail "$target is not a file, so not a dormitory catalog"
  local out tables log
  out=$(sqlite_read ".timeout 20000" "PRAGMA user_version" \
    "SELECT count(*) FROM sqlite_schema WHERE type = 'table'
       AND lower(name) IN ('student', 'room', 'vselenie', 'platej')" \
    "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'zemt_change_log'" 2>&1) ||
    catalog_fail "$target is not a dormitory catalog (${out//$'\n'/ })"
  read -r recorded tables log <<<"${out//$'\n'/ }"
  [ "$tables" = 4 ] ||
    catalog_fail "$target is not a dormitory catalog: it lacks the tables student, Room, Vselenie and Platej"
  found=1
  [ "$log" = 0 ] || found=2
  [ "$recorded" = 0 ] || found=$recorded
}

# One transaction: a run that fails or is killed half-way leaves the catalog
# as it was (SQLite's journal rolls it back). The check in front refuses to
# go on if another upgrade committed between the look and the lock.
sqlite_upgrade() {
  local latest=$1
  {
    echo ".timeout 20000"
    echo "BEGIN IMMEDIATE;"
    echo "CREATE TEMP TABLE zemt_upgrade_from (version INTEGER"
    echo "  CONSTRAINT \"the catalog was upgraded meanwhile; run the upgrade again\""
    echo "  CHECK (version = $recorded));"
    echo "INSERT INTO zemt_upgrade_from SELECT user_version FROM pragma_user_version;"
    steps_after sqlite "$found"
    echo "PRAGMA user_version = $latest;"
    echo "COMMIT;"
  } | sqlite3 -init /dev/null -batch -bail -nofollow "$target" >/dev/null
}

sqlite_version_record() {
  echo "PRAGMA user_version = $1;"
}

# --- PostgreSQL --------------------------------------------------------------

pg_query() {
  psql -X -q -t -A -v ON_ERROR_STOP=1 "$target" "$@"
}

postgres_versions() {
  local out tables has_record has_log has_replicated insert_has_path
  out=$(pg_query -F ' ' -c "SELECT
      (SELECT count(*) FROM unnest(ARRAY['student', 'room', 'vselenie', 'platej']) AS t (name)
        WHERE to_regclass(name) IS NOT NULL),
      to_regclass('zemt_schema_version') IS NOT NULL,
      to_regclass('zemt_change_log') IS NOT NULL,
      to_regprocedure('zemt_log_replicated()') IS NOT NULL,
      EXISTS (SELECT FROM pg_proc WHERE oid = to_regprocedure('zemt_log_insert()')
        AND proconfig IS NOT NULL)") || catalog_fail "could not read the catalog at '$target'"
  read -r tables has_record has_log has_replicated insert_has_path <<<"$out"
  [ "$tables" = 4 ] ||
    catalog_fail "'$target' holds no dormitory catalog: it lacks the tables student, Room, Vselenie and Platej"
  recorded=0
  if [ "$has_record" = t ]; then
    recorded=$(pg_query -c "SELECT coalesce(max(version), 0) FROM zemt_schema_version") ||
      catalog_fail "could not read the catalog's version"
  fi
  if [ "$recorded" != 0 ]; then
    found=$recorded
  elif [ "$has_log" = f ]; then
    found=1
  elif [ "$has_replicated" = f ]; then
    found=2
  elif [ "$insert_has_path" = f ]; then
    found=3
  else
    found=4
  fi
}

# Made before the schema or the steps run, so that they may grant rights on
# it; filled in after them.
postgres_version_table() {
  cat <<EOF
CREATE TABLE IF NOT EXISTS zemt_schema_version (version integer NOT NULL);
COMMENT ON TABLE zemt_schema_version IS
    'Version of the catalog''s schema; zemt-create-catalog --upgrade brings it to the newest';
EOF
}

postgres_version_record() {
  cat <<EOF
DELETE FROM zemt_schema_version;
INSERT INTO zemt_schema_version VALUES ($1);
EOF
}

# One transaction. The advisory lock makes a second upgrade wait for the
# first, and then find the version it started from gone.
postgres_upgrade() {
  local latest=$1
  {
    cat <<EOF
DO \$\$
DECLARE
    version integer := 0;
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('zemt catalog upgrade'));
    IF to_regclass('zemt_schema_version') IS NOT NULL THEN
        SELECT coalesce(max(v.version), 0) INTO version FROM zemt_schema_version v;
    END IF;
    IF version <> $recorded THEN
        RAISE EXCEPTION 'the catalog was upgraded meanwhile; run the upgrade again';
    END IF;
END;
\$\$;
EOF
    postgres_version_table
    steps_after postgres "$found"
    postgres_version_record "$latest"
  } | psql -X -q -v ON_ERROR_STOP=1 --single-transaction "$target" >/dev/null
}

# --- Commands ----------------------------------------------------------------

catalog_versions() {
  case "$1" in
    sqlite) sqlite_versions ;;
    postgres) postgres_versions ;;
    *) echo "$me: unknown database '$1' (sqlite or postgres)" >&2; exit 2 ;;
  esac
}

# KIND TARGET --schema-version: the version the catalog records (0 for one
# made before versions were recorded) and the newest this tool knows.
print_schema_versions() {
  target=$2
  catalog_versions "$1"
  echo "$recorded $(latest_version "$1")"
}

# KIND TARGET --upgrade
upgrade_catalog() {
  local kind=$1 latest
  target=$2
  catalog_versions "$kind"
  latest=$(latest_version "$kind")
  if [ "$found" -gt "$latest" ]; then
    catalog_fail "$target is a catalog of version $found, newer than this tool knows (version $latest); it is left untouched: upgrade it with the release that made it"
  fi
  if [ "$recorded" = "$latest" ]; then
    echo "$me: $target is at version $latest already; nothing changed"
    return 0
  fi
  "${kind}_upgrade" "$latest" ||
    catalog_fail "the upgrade of $target to version $latest failed; the catalog is left as it was"
  if [ "$found" = "$latest" ]; then
    echo "$me: $target: recorded its version, $latest"
  else
    echo "$me: $target: upgraded the catalog from version $found to version $latest"
  fi
}
