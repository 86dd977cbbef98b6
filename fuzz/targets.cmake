# The fuzz targets: fuzz/<name>.cpp, each with its seed corpus in fuzz/corpus/<name>/.
set(POSTPEAK_FUZZ_TARGETS
  config_reader
  dos_line_reader
  log_scan
  status_record
  board_file
)
