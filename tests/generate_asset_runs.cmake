# The Assets tests' fixture: two runs of the asset generator into RUNS/a and RUNS/b (data,
# contact sheet, icons), made afresh, for the tests to compare with each other and read.
#   cmake -DGENERATOR=vellanor-assetgen -DRUNS=FOLDER -P generate_asset_runs.cmake
file(REMOVE_RECURSE ${RUNS})
foreach(run a b)
  execute_process(COMMAND ${GENERATOR} ${RUNS}/${run}/data ${RUNS}/${run}/sheet.bmp
                          ${RUNS}/${run}/icons
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the asset generator's run ${run} failed: ${status}")
  endif()
endforeach()
