# Qt's headers are most of what a unit here takes to compile: each library
# precompiles them once, and every test shares the test support library's.
# OFF shows whether every file includes what it uses.
option(GLINTWAVE_PCH "Precompile Qt's headers" ON)

# glintwave_precompile(TARGET): Qt's module headers as precompiled headers of
# TARGET, for the modules it links itself.
function(glintwave_precompile NAME)
  if(NOT GLINTWAVE_PCH)
    return()
  endif()
  get_target_property(links ${NAME} LINK_LIBRARIES)
  set(headers <QtCore/QtCore>)
  foreach(module Gui Widgets Network Xml Test)
    if("Qt5::${module}" IN_LIST links)
      list(APPEND headers <Qt${module}/Qt${module}>)
    endif()
  endforeach()
  target_precompile_headers(${NAME} PRIVATE ${headers})
endfunction()

# glintwave_library(NAME [FLOOR folder] [DEPS ...] [EXCLUDE_DIRS ...])
# A static library made of every source file in the calling folder and its
# subfolders (but those named in EXCLUDE_DIRS, which hold targets of their own).
#
# A target publishes only its own root, so that an include the layering does
# not allow fails to compile rather than waiting to be noticed in review:
# - A maker library publishes its folder: "BoundedFile.h", "frame/App.h".
# - A floor of the program (FLOOR photos, nodes, ...) is a folder of app/
#   whose files are included by folder, "nodes/BaseNode.h". Publishing app/
#   itself would open every floor to every other, so each floor gets an
#   include root of its own in the build folder holding one symbolic link,
#   <floor> -> app/<floor>: a target sees "nodes/..." only if it links the
#   nodes' library, and no floor links one above it.
function(glintwave_library NAME)
  cmake_parse_arguments(ARG "" "FLOOR" "DEPS;EXCLUDE_DIRS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  foreach(dir ${ARG_EXCLUDE_DIRS})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
  endforeach()
  if(NOT sources)
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${NAME}_empty.cpp)
    file(WRITE ${placeholder} "// nothing built here yet\n")
    set(sources ${placeholder})
  endif()
  add_library(${NAME} STATIC ${sources})
  if(ARG_FLOOR)
    set(root ${CMAKE_BINARY_DIR}/include/${NAME})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${ARG_FLOOR} SYMBOLIC)
    target_include_directories(${NAME} PUBLIC ${root})
  else()
    target_include_directories(${NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  target_link_libraries(${NAME} PUBLIC ${ARG_DEPS})
  glintwave_precompile(${NAME})
endfunction()

# glintwave_add_test(NAME SOURCES ... LIBS ... [LABEL l] [XVFB] [WINDOW_MANAGER])
# WINDOW_MANAGER runs the test on Xvfb with a window manager.
function(glintwave_add_test NAME)
  cmake_parse_arguments(ARG "XVFB;WINDOW_MANAGER" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${NAME} ${ARG_SOURCES})
  target_link_libraries(${NAME} PRIVATE GlintwaveTestSupport ${ARG_LIBS} Qt5::Test)
  if(GLINTWAVE_TSAN)
    # Linked into each program itself (an object library), so that its
    # definitions of Qt's locking calls take the place of Qt's own.
    target_link_libraries(${NAME} PRIVATE GlintwaveTsanQt)
  endif()
  if(GLINTWAVE_PCH)
    target_precompile_headers(${NAME} REUSE_FROM GlintwaveTestSupport)
  endif()
  if(ARG_WINDOW_MANAGER)
    add_test(NAME ${NAME}
             COMMAND ${CMAKE_SOURCE_DIR}/scripts/xvfb-test.sh --window-manager $<TARGET_FILE:${NAME}>)
  elseif(ARG_XVFB)
    add_test(NAME ${NAME} COMMAND ${CMAKE_SOURCE_DIR}/scripts/xvfb-test.sh $<TARGET_FILE:${NAME}>)
  else()
    add_test(NAME ${NAME} COMMAND ${NAME})
    set_tests_properties(${NAME} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  if(ARG_LABEL)
    set_tests_properties(${NAME} PROPERTIES LABELS ${ARG_LABEL})
  endif()
  set_tests_properties(${NAME} PROPERTIES TIMEOUT 300)
endfunction()

# Every tests/<Folder>/tst_<unit>.cpp becomes one test linking LIBS. A line
# "// needs: xvfb" in the file runs it on Xvfb; "// needs: xvfb window-manager"
# with a window manager there too.
function(glintwave_test_folder FOLDER)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${FOLDER}/tst_*.cpp)
  foreach(src ${tests})
    get_filename_component(unit ${src} NAME_WE)
    set(name ${FOLDER}_${unit})
    set(xvfb "")
    file(STRINGS ${src} needs_x REGEX "^// needs: xvfb")
    if(needs_x MATCHES "window-manager")
      set(xvfb WINDOW_MANAGER)
    elseif(needs_x)
      set(xvfb XVFB)
    endif()
    glintwave_add_test(${name} SOURCES ${src} LIBS ${ARG_LIBS} LABEL ${FOLDER} ${xvfb})
  endforeach()
endfunction()
