# Prints FILENAME when its preprocessor directives could reach past its end: a macro it defines
# and does not undefine again, or one it undefines that it did not define.
FNR == 1 { if (prev != "") report(prev); delete defined; leaks = 0; prev = FILENAME }
/^[ \t]*#[ \t]*define[ \t]/ {
  name = $0; sub(/^[ \t]*#[ \t]*define[ \t]+/, "", name); sub(/[^A-Za-z0-9_].*/, "", name)
  defined[name] = 1
}
/^[ \t]*#[ \t]*undef[ \t]/ {
  name = $0; sub(/^[ \t]*#[ \t]*undef[ \t]+/, "", name); sub(/[^A-Za-z0-9_].*/, "", name)
  if (name in defined) delete defined[name]; else leaks = 1
}
function report(file,   n, k) { n = 0; for (k in defined) n++; if (n || leaks) print file }
END { if (prev != "") report(prev) }
