# Qt for Windows is compiled in batches of sources (CMake's unity build), which halves its build
# time. Qt 6.4 was not written for that, so scripts/windows-qt.sh includes this file into Qt's own
# configuration to keep apart what cannot share a batch: the bundled C libraries, every source whose
# macros could reach another source (listed by scripts/lib/unity-alone.sh into SORREL_QT_UNITY_ALONE),
# and the sources below, whose file-local names clash with another's.
function(sorrel_qt_unity_exceptions)
  foreach(target BundledPcre2 BundledZLIB BundledLibpng BundledHarfbuzz)
    if(TARGET ${target})
      set_property(TARGET ${target} PROPERTY UNITY_BUILD OFF)
    endif()
  endforeach()
  file(STRINGS "${SORREL_QT_UNITY_ALONE}" alone)
  foreach(source IN ITEMS
      src/corelib/time/qjalalicalendar.cpp
      # A file-local headerSize, as in qktxhandler.cpp.
      src/gui/util/qpkmhandler.cpp
      # Each keeps its plugin loader in a file-local global static named "loader".
      src/gui/accessible/qaccessible.cpp src/gui/accessible/qplatformaccessibility.cpp
      src/gui/image/qicon.cpp src/gui/image/qimagereaderwriterhelpers.cpp
      src/gui/kernel/qgenericpluginfactory.cpp src/gui/kernel/qplatforminputcontextfactory.cpp
      src/gui/kernel/qplatformintegrationfactory.cpp src/gui/kernel/qplatformthemefactory.cpp
      src/widgets/styles/qstylefactory.cpp
      # Each has a file-local childWidgets() of its own.
      src/widgets/accessible/qaccessiblewidgets.cpp src/widgets/accessible/simplewidgets.cpp
    )
    list(APPEND alone "${CMAKE_SOURCE_DIR}/${source}")
  endforeach()
  set(targets)
  foreach(target Core Gui Widgets Test QWindowsIntegrationPlugin QWindowsVistaStylePlugin QICOPlugin
      EntryPointImplementation)
    if(TARGET ${target})
      list(APPEND targets ${target})
    endif()
  endforeach()
  set_source_files_properties(${alone} TARGET_DIRECTORY ${targets}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

if(CMAKE_CURRENT_SOURCE_DIR STREQUAL CMAKE_SOURCE_DIR)
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL sorrel_qt_unity_exceptions)
endif()
