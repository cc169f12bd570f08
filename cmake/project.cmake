# Helpers shared by every folder's CMakeLists.txt.

# Files added to a globbed folder later must make moc run again: when the
# folder's list of files changes, moc's time stamp is dropped.
function(factoring_moc_follows_files name sources)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.txt)
  string(REPLACE ";" "\n" list_text "${sources}")
  set(old_text "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old_text)
  endif()
  if(NOT old_text STREQUAL "${list_text}")
    file(WRITE ${list_file} "${list_text}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
  endif()
endfunction()

# factoring_folder_library(NAME LIBS deps...)
# The folder's static library, made of every .cpp/.h in the folder (not
# recursive). Headers are included as "folder/header.h" from src/.
# A folder without sources yet gives an interface library, so that the
# folders above it can already link to it.
function(factoring_folder_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC Qt6::Core ${ARG_LIBS})
    factoring_moc_follows_files(${name} "${sources}")
  else()
    add_library(${name} INTERFACE ${sources})
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE Qt6::Core ${ARG_LIBS})
  endif()
endfunction()

# factoring_test(NAME SOURCES ... LIBS ... [LABELS ...])
# One Qt Test executable registered in CTest; runs offscreen. Database tests
# copy the template database through test_support.
#
# Label "desks": the tests of several desks on one database. CI runs them a
# second time with every connection going through a Firebird server on
# loopback (scripts/ci-server.sh; `ctest -L desks`). A test file is labelled
# by itself when it opens a second desk: TestDb::anotherConnection(), a
# HeldDesk (the entry tests' OutraEstacao) or another process (OtherDesk,
# DESKS_TEST_MAIN); see factoring_folder_tests.
function(factoring_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test test_support ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FACTORING_TEMPLATE_DB=${FACTORING_TEMPLATE_DB};ISC_USER=SYSDBA;LC_ALL=C.UTF-8")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# The labels a test file earns by what it uses (see factoring_test).
function(factoring_test_labels file out)
  file(READ ${file} text)
  # Read again when the file changes, so that a new second desk is seen.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  set(labels "")
  if(text MATCHES "anotherConnection\\(|HeldDesk|OutraEstacao|OtherDesk|DESKS_TEST_MAIN")
    list(APPEND labels desks)
  endif()
  set(${out} "${labels}" PARENT_SCOPE)
endfunction()

# factoring_folder_tests(PREFIX LIBS ...)
# Every test_*.cpp of the folder becomes the executable PREFIX_<stem>, e.g.
# tests/core/test_calculos.cpp -> test_core_calculos. Other .cpp/.h files of
# the folder are shared helpers compiled into each of them.
function(factoring_folder_tests prefix)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(helpers ${all})
  foreach(t IN LISTS tests)
    list(REMOVE_ITEM helpers ${t})
  endforeach()
  foreach(t IN LISTS tests)
    get_filename_component(stem ${t} NAME_WE)
    string(REGEX REPLACE "^test_" "" stem ${stem})
    factoring_test_labels(${t} labels)
    factoring_test(${prefix}_${stem} SOURCES ${t} ${helpers} LIBS ${ARG_LIBS} LABELS ${labels})
    target_include_directories(${prefix}_${stem} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  endforeach()
endfunction()
