# demo_test_timeout(VAR OPTIMISED SLOW): sets VAR to the time limit in seconds
# of each test of a suite: OPTIMISED in a Release or RelWithDebInfo build, SLOW
# in a Debug or sanitizer build (which runs the same tests ten to forty times
# slower). Each suite's pair leaves its slowest test room on a machine loaded
# several times over, while a test that hangs fails after that time instead of
# ctest's default.
function(demo_test_timeout var optimised slow)
  if(DEMO_SANITIZE OR CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(${var} ${slow} PARENT_SCOPE)
  else()
    set(${var} ${optimised} PARENT_SCOPE)
  endif()
endfunction()
