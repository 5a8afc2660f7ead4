#!/usr/bin/env bash
# Each name leads to one thing: no two headers in the tree share a file name, and no two types
# declared at file scope in its sources share a name (a type inside a function or a class is
# its own). The toolkit's side of the shared classes is the one exception: a type the shared
# platform folder declares and leaves to the platforms is defined once in each platform's
# folder, and a program links one of them.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

sources() { find . \( -path './build*' -o -path './.git' \) -prune -o -type f -name "$1" -print; }
failed=0
while IFS= read -r name; do
    echo "headers named $name: $(sources "$name" | sort | tr '\n' ' ')"
    failed=1
done < <(sources '*.h' | xargs -n1 basename | sort | uniq -d)
# The types platform/*.h declare for the platforms to define, and whether every definition of
# `type` is in a platform folder of its own.
left_to_platforms=$(grep -hoE '^class T[A-Za-z0-9_]+Native;' platform/*.h | sed -E 's/^class //; s/;$//')
once_a_platform() {
    local files
    files=$(sources '*.h' | xargs grep -lE "^(class|struct) $1(\b[^;].*|;.+)?$")
    ! grep -vqE '^\./platform/[^/]+/[^/]+$' <<<"$files" &&
        [ "$(dirname $files | sort | uniq -d)" = "" ]
}
while IFS= read -r type; do
    grep -qx "$type" <<<"$left_to_platforms" && once_a_platform "$type" && continue
    echo "types named $type: $(sources '*.[hc]*' | xargs grep -lE "^(class|struct|enum class|enum|union) $type\b" | sort | tr '\n' ' ')"
    failed=1
done < <({ sources '*.h'; sources '*.cpp'; } |
             xargs grep -hE '^(class|struct|enum class|enum|union) [A-Za-z_][A-Za-z0-9_]*' |
             grep -vE '^[a-z ]+ [A-Za-z0-9_]+( : [A-Za-z0-9_:]+)?;|::' |
             sed -E 's/^(class|struct|enum class|enum|union) ([A-Za-z0-9_]+).*/\2/' | sort | uniq -d)
[ "$failed" -eq 0 ] && echo "names: every header's file name and every file-scope type's name is its own"
exit "$failed"
