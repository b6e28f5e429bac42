#!/usr/bin/env bash
# Qt for the mingw-w64 cross build of the window: Qt 6 base (Core, Gui, Widgets, Test and the windows
# platform plugin), static, built from Debian's qt6-base source package of the same
# version as the host's Qt, whose moc, rcc and uic serve the cross build.
#
# The prefix lives outside the work tree, once per machine, named after its inputs (Qt version, the
# options below, the toolchain file and compiler): it is built when missing and reused while they stay
# the same. Folder: $SORREL_WINDOWS_CACHE (default /var/cache/sorrel-support-tool, or
# ~/.cache/sorrel-support-tool when that cannot be written). Prints the prefix on standard output.
# Usage: scripts/windows-qt.sh
set -euo pipefail
cd "$(dirname "$0")/.."
toolchain="$PWD/cmake/toolchains/mingw-w64-x86_64.cmake"
unity_rules=("$PWD/cmake/qt-windows-unity.cmake" "$PWD/scripts/lib/unity-alone.sh" "$PWD/scripts/lib/unity-leaks.awk")

scripts/install-packages.sh cmake ninja-build dpkg-dev patch g++-mingw-w64-x86-64-posix qt6-base-dev \
  qt6-base-dev-tools
. scripts/lib/debian-source.sh

# The host's Qt tools generate code for the cross-built Qt: both must be the same version.
qt_version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
qt_upstream="${qt_version%%+*}"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)"

# Only what the window and its tests need. Tablet support needs wintab.h, which Debian's source
# leaves out; the windows plugin of 6.4 does not compile without OpenGL, which it loads at run time
# (Gui's OpenGL classes only: a patch leaves the OpenGL modules out), and does not link without
# Direct2D (Gui builds its DirectWrite font database only with Direct2D on).
# Direct2D 1.1 only adds the direct2d platform plugin, a second copy of the windows plugin (about 60
# of the build's 1,050 steps) that nothing here loads. The program draws text with GDI, so FreeType
# is left out; so are the widgets and Gui parts the window never shows (graphics view, MDI, docks,
# the stock dialogs it does not open, Markdown, undo). QMainWindow stays: Widgets' compatibility
# source includes its tool and menu bars whatever the features say. Qt forces -O3 on Core and Gui; -O2, as
# for the rest of Qt, builds them much quicker for a window whose heavy work is our own code.
# Sources are compiled in batches of eight, each batch parsing Qt's headers once; what cannot share a
# batch is kept apart (cmake/qt-windows-unity.cmake).
options=(
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
  -DQT_USE_DEFAULT_CMAKE_OPTIMIZATION_FLAGS=ON "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
  "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG"
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF -DQT_BUILD_MANUAL_TESTS=OFF
  -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_testlib=ON
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_zstd=OFF -DFEATURE_vulkan=OFF -DFEATURE_tabletevent=OFF
  -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_pdf=OFF -DFEATURE_textodfwriter=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_freetype=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF
  -DFEATURE_freetype=OFF -DFEATURE_opengl=ON -DFEATURE_direct2d1_1=OFF
  -DFEATURE_graphicsview=OFF -DFEATURE_graphicseffect=OFF -DFEATURE_mdiarea=OFF
  -DFEATURE_dockwidget=OFF -DFEATURE_statusbar=OFF
  -DFEATURE_wizard=OFF -DFEATURE_colordialog=OFF -DFEATURE_fontdialog=OFF
  -DFEATURE_errormessage=OFF -DFEATURE_progressdialog=OFF -DFEATURE_calendarwidget=OFF
  -DFEATURE_datetimeedit=OFF -DFEATURE_keysequenceedit=OFF -DFEATURE_fontcombobox=OFF
  -DFEATURE_splashscreen=OFF -DFEATURE_lcdnumber=OFF -DFEATURE_dial=OFF -DFEATURE_commandlinkbutton=OFF
  -DFEATURE_toolbox=OFF -DFEATURE_syntaxhighlighter=OFF -DFEATURE_undoview=OFF -DFEATURE_columnview=OFF
  -DFEATURE_datawidgetmapper=OFF -DFEATURE_tablewidget=OFF -DFEATURE_treewidget=OFF -DFEATURE_scroller=OFF
  -DFEATURE_movie=OFF -DFEATURE_picture=OFF -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF
  -DFEATURE_sessionmanager=OFF -DFEATURE_systemtrayicon=OFF -DFEATURE_undocommand=OFF
  -DFEATURE_undostack=OFF -DFEATURE_undogroup=OFF
)
compiler="$(x86_64-w64-mingw32-g++-posix --version | head -n 1)"
# Our fixes to Qt's source, applied in name order.
patches=(scripts/qt-patches/*.patch)
key="$(printf '%s\n' "$qt_version" "${options[@]}" "$compiler" "$(cat "$toolchain" "${patches[@]}" "${unity_rules[@]}")" |
  sha256sum | cut -c1-12)"

cache="${SORREL_WINDOWS_CACHE:-/var/cache/sorrel-support-tool}"
if [ -z "${SORREL_WINDOWS_CACHE:-}" ] && ! { mkdir -p "$cache" && [ -w "$cache" ]; } 2>/dev/null; then
  cache="${XDG_CACHE_HOME:-$HOME/.cache}/sorrel-support-tool"
fi
mkdir -p "$cache"
prefix="$cache/qt6-mingw-$qt_upstream-$key"
stamp="$prefix/sorrel-qt-inputs.txt"

# One build at a time per machine; a second caller waits and then finds the prefix ready.
exec 9>"$cache/qt6-mingw.lock"
if ! flock -n 9; then
  echo "windows-qt: another Qt build for Windows is running; waiting for it" >&2
  flock 9
fi

if [ -f "$stamp" ]; then
  echo "windows-qt: using $prefix" >&2
  echo "$prefix"
  exit 0
fi

echo "windows-qt: building Qt $qt_version for mingw-w64 into $prefix (about 20 minutes on 2 cores)" >&2
started=$SECONDS
rm -rf "$prefix"
work="$cache/qt6-mingw-work"
# Not through ccache: on a machine whose cache does not hold Qt yet (every machine, once) it costs a
# third more processor time, for every file (each hashes its 90 MB precompiled header), and saves time
# only when an option or patch changes.
# A build of the same inputs that was stopped part way (an ended CI run) goes on where it stopped.
if [ "$(cat "$work/inputs-key" 2>/dev/null)" = "$key" ] && [ -f "$work/build/build.ninja" ]; then
  echo "windows-qt: going on with the stopped build in $work" >&2
else
  rm -rf "$work"
  enable_source_packages
  source_dir="$(fetch_source qt6-base "$work/src" "$qt_version")"
  for patch_file in "${patches[@]}"; do
    patch -d "$source_dir" -p1 --forward --quiet <"$patch_file" >&2
  done
  # Sources whose macros could reach into the next source of a batch are compiled alone.
  "${unity_rules[1]}" "$source_dir" x86_64-w64-mingw32-g++-posix >"$work/unity-alone.txt"
  cmake -S "$source_dir" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_PROJECT_INCLUDE="${unity_rules[0]}" -DSORREL_QT_UNITY_ALONE="$work/unity-alone.txt" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake" \
    "${options[@]}" >&2
  echo "$key" >"$work/inputs-key"
fi
cmake --build "$work/build" -j"${SORREL_QT_JOBS:-2}" 2>&1 | tee -a "$work/build.log" >&2
# A macro that one source of a batch redefines for the next would change that source unseen.
if grep -E 'warning: "[A-Za-z0-9_]+" redefined' "$work/build.log" >&2; then
  echo "windows-qt: a macro is redefined within a batch of sources; keep that source apart" \
    "(cmake/qt-windows-unity.cmake)" >&2
  exit 1
fi
cmake --install "$work/build" >&2
rm -rf "$work"

minutes=$(((SECONDS - started + 30) / 60))
{
  echo "qt6-base $qt_version, built in $minutes min"
  echo "$compiler"
  printf '%s\n' "${options[@]}"
  printf 'patch: %s\n' "${patches[@]##*/}"
} >"$stamp.partial"
mv "$stamp.partial" "$stamp"
echo "windows-qt: built Qt for Windows in $minutes min ($(du -sh "$prefix" | cut -f1)): $prefix" >&2
echo "$prefix"
