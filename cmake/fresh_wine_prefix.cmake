# Makes an empty wine prefix at PREFIX and lets wine set it up, once, before the tests start
# their programs in it: programs started together in a prefix still being made trip over each
# other.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${EMULATOR} wineboot --init RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "wineboot --init failed (${status})")
endif()
