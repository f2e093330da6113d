# Documentation windows, their built-in texts, and the documents they hand to the system.
# Included from the console's CMakeLists, so paths are taken relative to this file.
target_sources(lc_console PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/doc_files.cpp
    ${CMAKE_CURRENT_LIST_DIR}/doc_line_style.cpp
    ${CMAKE_CURRENT_LIST_DIR}/doc_texts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/doc_window.cpp
)
# The built-in texts, UTF-8 with line ends as they are shown (.gitattributes keeps them so).
qt_add_resources(lc_console doc_texts
    PREFIX /docs
    BASE ${CMAKE_CURRENT_LIST_DIR}
    FILES ${CMAKE_CURRENT_LIST_DIR}/help.txt ${CMAKE_CURRENT_LIST_DIR}/protocol.txt
)

# The shipped documents, also for the install step.
set(LC_SHIPPED_DOCS
    ${PROJECT_SOURCE_DIR}/docs/上位机使用说明.md
    ${PROJECT_SOURCE_DIR}/docs/厂商通讯协议.txt
)
# The build tree mirrors the installed layout, so a freshly built executable finds the documents
# where shipped_docs_dir() looks for them.
if(WIN32)
    set(LC_SHIPPED_DOCS_DIR ${PROJECT_BINARY_DIR}/bin/docs)
else()
    set(LC_SHIPPED_DOCS_DIR ${PROJECT_BINARY_DIR}/share/light_controller/docs)
endif()

set(lc_shipped_doc_copies)
foreach(doc IN LISTS LC_SHIPPED_DOCS)
    get_filename_component(doc_name ${doc} NAME)
    list(APPEND lc_shipped_doc_copies ${LC_SHIPPED_DOCS_DIR}/${doc_name})
endforeach()
add_custom_command(
    OUTPUT ${lc_shipped_doc_copies}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LC_SHIPPED_DOCS_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${LC_SHIPPED_DOCS} ${LC_SHIPPED_DOCS_DIR}
    DEPENDS ${LC_SHIPPED_DOCS}
    COMMENT "Copying the shipped documents into the build tree"
)
add_custom_target(lc_shipped_docs DEPENDS ${lc_shipped_doc_copies})
add_dependencies(lc_console lc_shipped_docs)
