# Prints "FILENAME NAME" for each macro whose definition could reach past the end of the file: one it
# defines and does not undefine again, or one it undefines that it did not define.
FNR == 1 { if (prev != "") report(prev); delete defined; delete undone; prev = FILENAME }
/^[ \t]*#[ \t]*define[ \t]/ {
  name = $0; sub(/^[ \t]*#[ \t]*define[ \t]+/, "", name); sub(/[^A-Za-z0-9_].*/, "", name)
  defined[name] = 1
}
/^[ \t]*#[ \t]*undef[ \t]/ {
  name = $0; sub(/^[ \t]*#[ \t]*undef[ \t]+/, "", name); sub(/[^A-Za-z0-9_].*/, "", name)
  if (name in defined) delete defined[name]; else undone[name] = 1
}
function report(file,   k) { for (k in defined) print file, k; for (k in undone) print file, k }
END { if (prev != "") report(prev) }
