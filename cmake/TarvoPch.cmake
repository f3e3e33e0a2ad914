# SPDX-License-Identifier: GPL-3.0-or-later
# Precompiled Qt headers: parsed once per build instead of once per file. One
# set serves every target that uses Qt, built with only the definitions all of them share
# (GCC takes a precompiled header only where every macro it was made with is defined alike);
# their other definitions do not touch these headers. GCC only: clang refuses a shared one
# whose definitions differ. The compiler cache keeps the results when its sloppiness allows
# pch_defines and time_macros (scripts/build-env).
# net-snmp's headers are not among them: one file of the module includes them (the engine
# adapter keeps them out of everything else), so precompiling them would save nothing.
option(TARVO_PCH "Precompile the Qt headers (GCC)" ON)
if(NOT TARVO_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  return()
endif()

file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/tarvo_pch.cpp CONTENT "// The precompiled headers' own translation unit.\n")
add_library(tarvo_pch STATIC ${CMAKE_BINARY_DIR}/tarvo_pch.cpp)
set_target_properties(tarvo_pch PROPERTIES AUTOMOC OFF)
target_link_libraries(tarvo_pch PRIVATE Qt6::Core)
target_include_directories(tarvo_pch SYSTEM PRIVATE $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
target_precompile_headers(tarvo_pch PRIVATE
  <QApplication> <QCheckBox> <QComboBox> <QCoreApplication> <QDateTime> <QDialog> <QDir> <QFile>
  <QFileInfo> <QFormLayout> <QGridLayout> <QGroupBox> <QHBoxLayout> <QHeaderView> <QLabel>
  <QLineEdit> <QObject> <QPainter> <QPointer> <QPushButton> <QRadioButton> <QRegularExpression>
  <QSpacerItem> <QString> <QStringList> <QTabWidget> <QTimer> <QTreeWidget> <QVBoxLayout>
  <QVariant> <QWidget>)

# True when target links Qt, directly or through the project's own libraries.
function(tarvo_links_qt target out)
  set(found FALSE)
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(libs ${target} ${property})
    foreach(lib IN LISTS libs)
      if(lib MATCHES "^Qt6::")
        set(found TRUE)
      elseif(TARGET ${lib})
        get_target_property(imported ${lib} IMPORTED)
        if(NOT imported)
          tarvo_links_qt(${lib} sub)
          if(sub)
            set(found TRUE)
          endif()
        endif()
      endif()
    endforeach()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(tarvo_targets_below dir out)
  get_directory_property(targets DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
  get_directory_property(subdirs DIRECTORY ${dir} SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    tarvo_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

tarvo_targets_below(${CMAKE_SOURCE_DIR} all_targets)
foreach(target IN LISTS all_targets)
  get_target_property(type ${target} TYPE)
  if(target STREQUAL "tarvo_pch" OR NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    continue()
  endif()
  tarvo_links_qt(${target} uses_qt)
  if(uses_qt)
    target_precompile_headers(${target} REUSE_FROM tarvo_pch)
  endif()
endforeach()
