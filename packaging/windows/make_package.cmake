# Makes what an operator installs from a built Windows build folder: the installer and a zip of the
# same folder, both named after the version, in OUT_DIR. Run by the windows_package target:
#   cmake -DBUILD_DIR=... -DOUT_DIR=... -DVERSION=... -DPUBLISHER=... -DMAKENSIS=...
#         -P make_package.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var IN ITEMS BUILD_DIR OUT_DIR VERSION PUBLISHER MAKENSIS)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        message(FATAL_ERROR "make_package.cmake needs ${var}")
    endif()
endforeach()

set(name light-controller-console-${VERSION}-win64)
set(folder ${OUT_DIR}/${name})
set(prefix ${OUT_DIR}/install)
set(installer ${OUT_DIR}/${name}-setup.exe)
set(archive ${OUT_DIR}/${name}.zip)
set(file_list ${OUT_DIR}/uninstall_files.nsh)
file(REMOVE_RECURSE ${prefix} ${folder})
file(REMOVE ${installer} ${archive} ${file_list})

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --strip
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
# Everything on Windows lands in one folder, bin/, which becomes the installation folder; anything
# beside it would be lost from the package.
file(GLOB top RELATIVE ${prefix} ${prefix}/*)
if(NOT top STREQUAL "bin")
    message(FATAL_ERROR "cmake --install put more than bin/ into the prefix: ${top}")
endif()
file(RENAME ${prefix}/bin ${folder})
file(REMOVE_RECURSE ${prefix})

# The uninstaller removes what was installed and nothing else; folders go deepest first, and only
# when empty.
file(GLOB_RECURSE files RELATIVE ${folder} ${folder}/*)
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${folder} ${folder}/*)
set(folders ${entries})
list(REMOVE_ITEM folders ${files})
list(SORT folders)
list(REVERSE folders)
set(lines)
set(bytes 0)
foreach(file IN LISTS files)
    file(SIZE ${folder}/${file} size)
    math(EXPR bytes "${bytes} + ${size}")
    string(REPLACE "/" "\\" file "${file}")
    string(APPEND lines "Delete \"$INSTDIR\\${file}\"\n")
endforeach()
foreach(dir IN LISTS folders)
    string(REPLACE "/" "\\" dir "${dir}")
    string(APPEND lines "RMDir \"$INSTDIR\\${dir}\"\n")
endforeach()
file(WRITE ${file_list} "${lines}")
math(EXPR kib "(${bytes} + 1023) / 1024")

execute_process(COMMAND ${MAKENSIS} -V2 -INPUTCHARSET UTF8
                        -DVERSION=${VERSION} "-DPUBLISHER=${PUBLISHER}" -DSTAGE_DIR=${folder}
                        -DOUT_FILE=${installer} -DFILE_LIST=${file_list} -DINSTALLED_KB=${kib}
                        ${CMAKE_CURRENT_LIST_DIR}/installer.nsi
                COMMAND_ERROR_IS_FATAL ANY)

# The archive holds the folder itself, so unpacking it makes one folder. CMake's writer marks the
# Chinese names of the manuals as UTF-8, which Windows reads; Info-ZIP's zip 3.0 leaves them
# unmarked, and Windows would read them in the local code page.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${archive} --format=zip ${name}
                WORKING_DIRECTORY ${OUT_DIR} COMMAND_ERROR_IS_FATAL ANY)

file(SIZE ${installer} installer_bytes)
file(SIZE ${archive} archive_bytes)
foreach(made IN ITEMS folder installer archive)
    if(made STREQUAL "folder")
        set(size ${bytes})
    else()
        set(size ${${made}_bytes})
    endif()
    math(EXPR tenths "(${size} * 10 + 500000) / 1000000")
    math(EXPR whole "${tenths} / 10")
    math(EXPR tenth "${tenths} % 10")
    message(STATUS "${whole}.${tenth} MB  ${${made}}")
endforeach()
