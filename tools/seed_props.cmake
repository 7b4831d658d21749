# Starts a build's imported props from another build's (cmake -P, with SEED
# and OUT the two generated content folders): the props' files, stamps and
# report are copied when OUT has none yet, and the importer that runs next
# imports only what its stamps show changed since. Nothing is copied without
# a finished import in SEED.
if(SEED AND EXISTS "${SEED}/props-report.json" AND NOT EXISTS "${OUT}/props-report.json")
  file(MAKE_DIRECTORY "${OUT}/resources/Icons")
  file(COPY "${SEED}/stamps" DESTINATION "${OUT}")
  file(COPY "${SEED}/resources/Props" DESTINATION "${OUT}/resources")
  if(EXISTS "${SEED}/resources/Icons/Props")
    file(COPY "${SEED}/resources/Icons/Props" DESTINATION "${OUT}/resources/Icons")
  endif()
  file(COPY "${SEED}/props-report.json" DESTINATION "${OUT}")
  message(STATUS "Props: starting from ${SEED}")
endif()
