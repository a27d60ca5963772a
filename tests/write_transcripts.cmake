# Writes the transcripts as the program must give them into the folder OUTPUT: each NAME.in of the
# folder SOURCE as it is, and each NAME.out with its @TIRVO_VERSION@ replaced by VERSION, the
# version the start screen shows. It is the one place where the version goes into an expected
# output: the build writes its folder `transcripts` with it, for the transcript tests and the
# page's browser tests, and tools/check_transcripts.sh a folder of its own.
# Usage: cmake -DSOURCE=tests/transcripts -DOUTPUT=folder -DVERSION=1.2 -P write_transcripts.cmake
foreach(variable IN ITEMS SOURCE OUTPUT VERSION)
  if("${${variable}}" STREQUAL "")
    message(FATAL_ERROR "write_transcripts.cmake needs -D${variable}=...")
  endif()
endforeach()

# A transcript removed from SOURCE leaves nothing behind.
file(GLOB written "${OUTPUT}/*.in" "${OUTPUT}/*.out")
if(written)
  file(REMOVE ${written})
endif()
file(MAKE_DIRECTORY "${OUTPUT}")
file(GLOB inputs "${SOURCE}/*.in")
if(NOT inputs)
  message(FATAL_ERROR "no transcripts in ${SOURCE}")
endif()
foreach(input IN LISTS inputs)
  get_filename_component(name "${input}" NAME_WE)
  file(COPY_FILE "${input}" "${OUTPUT}/${name}.in")
  file(READ "${SOURCE}/${name}.out" text)
  string(REPLACE "@TIRVO_VERSION@" "${VERSION}" text "${text}")
  file(WRITE "${OUTPUT}/${name}.out" "${text}")
endforeach()
