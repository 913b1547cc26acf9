# Stages the page for embedding: every file of SOURCE, with the build-time
# settings filled into its scripts and markup, plus the two libraries the page
# loads. Files are rewritten only when their contents change, and files that
# left SOURCE leave the staging folder too.
#
#   cmake -DSOURCE=<src> -DSTAGING=<dir> -DTAILWIND=<file> -DLUCIDE=<file>
#         -DOBFUSCATION_KEY=<text> -DDONATION_URL=<text> -DSTAMP=<file> -P stage_page.cmake
cmake_minimum_required(VERSION 3.25)

foreach(library TAILWIND LUCIDE)
  if(NOT EXISTS "${${library}}")
    message(FATAL_ERROR "${${library}} is missing: run `npm ci` in the repository's top folder")
  endif()
endforeach()

file(MAKE_DIRECTORY "${STAGING}")
file(GLOB_RECURSE page_files LIST_DIRECTORIES false RELATIVE "${SOURCE}" "${SOURCE}/*")
set(staged "")

foreach(relative IN LISTS page_files)
  set(target "${STAGING}/${relative}")
  get_filename_component(target_dir "${target}" DIRECTORY)
  file(MAKE_DIRECTORY "${target_dir}")
  if(relative MATCHES "\\.(js|html)$")
    file(READ "${SOURCE}/${relative}" text)
    string(REPLACE "@KEPLIN_OBFUSCATION_KEY@" "${OBFUSCATION_KEY}" text "${text}")
    string(REPLACE "@KEPLIN_DONATION_URL@" "${DONATION_URL}" text "${text}")
    file(WRITE "${target}.new" "${text}")
    file(COPY_FILE "${target}.new" "${target}" ONLY_IF_DIFFERENT)
    file(REMOVE "${target}.new")
  else()
    file(COPY_FILE "${SOURCE}/${relative}" "${target}" ONLY_IF_DIFFERENT)
  endif()
  list(APPEND staged "${relative}")
endforeach()

# The libraries come from the locked packages, never from a copy in SOURCE.
file(COPY_FILE "${TAILWIND}" "${STAGING}/tailwind-offline.js" ONLY_IF_DIFFERENT)
file(COPY_FILE "${LUCIDE}" "${STAGING}/lucide-offline.js" ONLY_IF_DIFFERENT)
list(APPEND staged "tailwind-offline.js" "lucide-offline.js")

file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE "${STAGING}" "${STAGING}/*")
foreach(relative IN LISTS present)
  if(NOT relative IN_LIST staged)
    file(REMOVE "${STAGING}/${relative}")
  endif()
endforeach()

file(TOUCH "${STAMP}")
