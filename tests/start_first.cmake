# Read by ctest after the discovered tests. Once ctest has timed a run it starts the longest tests
# first; a fresh build has no times yet, so the test that waits out the real five-second pause
# is named here, or it would start late and hold up the end of the suite. (ctest passes over a
# name it does not know: should the test be renamed, only the order suffers.)
set_tests_properties("RunError.MissingConfigurationFileIsReportedAndLogged" PROPERTIES COST 5)
