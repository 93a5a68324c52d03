# compare_bytes - fails unless SECOND holds the same bytes as FIRST, or as IMAGE from OFFSET on.
# SPDX-License-Identifier: Zlib
# Run as: cmake -DFIRST=a -DSECOND=b -DWHAT=text -P compare_bytes.cmake
#     or: cmake -DIMAGE=img -DOFFSET=0xE000 -DSECOND=b -DWHAT=text -P compare_bytes.cmake
file(READ ${SECOND} second HEX)
string(LENGTH "${second}" hex_length)
if(DEFINED IMAGE)
  math(EXPR offset "${OFFSET}")
  math(EXPR size "${hex_length} / 2")
  file(READ ${IMAGE} first HEX OFFSET ${offset} LIMIT ${size})
else()
  file(READ ${FIRST} first HEX)
endif()
if(hex_length EQUAL 0)
  message(FATAL_ERROR "${WHAT}: no bytes in ${SECOND}")
endif()
if(NOT first STREQUAL second)
  message(FATAL_ERROR "${WHAT}: the bytes differ\n  ${first}\n  ${second}")
endif()
