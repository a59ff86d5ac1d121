# Configures and builds the project in SOURCE (into BINARY), then asks CTest which tests each label
# selects: both tests of the labelled program under each of its three labels, the unlabelled one
# under none of them and every test with no label filter.
#
#   cmake -DSOURCE=... -DBINARY=... -DGENERATOR=... -DCXX=... [-DLAUNCHER=ccache] -DCTEST=... -P CheckLabels.cmake

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${status}):\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# The names of the tests CTest lists for its extra arguments, sorted.
function(listed result)
  run(${CTEST} --test-dir ${BINARY} -N ${ARGN})
  string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" lines "${out}")
  set(names)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "Test +#[0-9]+: " "" name "${line}")
    list(APPEND names "${name}")
  endforeach()
  list(SORT names)
  set(${result} "${names}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
    "-DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER}")
run(${CMAKE_COMMAND} --build ${BINARY})

set(failures)
foreach(label x11 dbus browser)
  listed(names -L "^${label}$")
  if(NOT names STREQUAL "Labelled.First;Labelled.Second")
    list(APPEND failures "label ${label} selects [${names}], expected both Labelled tests")
  endif()
endforeach()
listed(names)
if(NOT names STREQUAL "Labelled.First;Labelled.Second;Unlabelled.Only")
  list(APPEND failures "without a label filter CTest lists [${names}]")
endif()
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "every label is kept")
