# Delay-loaded system DLLs: the program's calls into these DLLs go through import libraries made with
# `dlltool --output-delaylib`, so a DLL is loaded on the first call of one of its functions instead of at
# start-up (the window does not wait for DLLs it does not use yet). The loader then looks for the DLL under the
# search order the program set at start-up (System32 only), not in the program's folder.
#
# Each cmake/delay-imports/<dll>.def lists the functions called, with their 32-bit stdcall argument sizes; the
# 64-bit library is made from the same list without them. A function missing from the list still links, through
# the ordinary import library, which loads its DLL at start-up again (objdump -p shows it).
#
# Every jump stub of a delay-import library is kept explicitly (`-u <stub>` makes it a root of --gc-sections).
# The program's calls go through the import address table, and the slot's only reference to its stub is one
# that the i686 linker does not follow when it collects unused sections: without the roots it drops the stubs,
# leaves their slots 0, and the first call into the DLL jumps to address 0.
find_program(QZ_DLLTOOL NAMES ${TOOLCHAIN_PREFIX}-dlltool REQUIRED)

# Sets <out_var> to the libraries to link for the given DLLs (the delay-import libraries, then the helper that
# loads a DLL on its first call).
function(qz_delay_imports out_var)
  set(libs)
  foreach(dll IN LISTS ARGN)
    set(source_def ${CMAKE_SOURCE_DIR}/cmake/delay-imports/${dll}.def)
    set(def ${CMAKE_BINARY_DIR}/delay-imports/${dll}.def)
    set(lib ${CMAKE_BINARY_DIR}/delay-imports/lib${dll}_delay.a)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source_def})
    file(READ ${source_def} text)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      string(REGEX REPLACE "@[0-9]+" "" text "${text}")
    endif()
    file(CONFIGURE OUTPUT ${def} CONTENT "${text}" @ONLY)
    # The stubs' symbols: "Name" on x86_64; "_Name@N" on i686 (stdcall decoration, kept by --kill-at).
    string(REGEX REPLACE "^.*EXPORTS[ \t\r\n]*" "" exports "${text}")
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*(@[0-9]+)?" functions "${exports}")
    set(keep_stubs)
    foreach(function IN LISTS functions)
      if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        list(APPEND keep_stubs "LINKER:-u,${function}")
      else()
        list(APPEND keep_stubs "LINKER:-u,_${function}")
      endif()
    endforeach()
    # Run in the library's folder with a bare output name: dlltool names the library's symbols after the output
    # path, which would put the build tree's path into the program.
    add_custom_command(OUTPUT ${lib}
      COMMAND ${QZ_DLLTOOL} --kill-at --input-def ${dll}.def --output-delaylib lib${dll}_delay.a
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/delay-imports
      DEPENDS ${def}
      COMMENT "delay-import library for ${dll}.dll" VERBATIM)
    add_custom_target(qz_delay_${dll} DEPENDS ${lib})
    add_library(qz_delay_${dll}_lib STATIC IMPORTED GLOBAL)
    set_target_properties(qz_delay_${dll}_lib PROPERTIES IMPORTED_LOCATION ${lib} INTERFACE_LINK_OPTIONS "${keep_stubs}")
    add_dependencies(qz_delay_${dll}_lib qz_delay_${dll})
    list(APPEND libs qz_delay_${dll}_lib)
  endforeach()
  list(APPEND libs delayimp)
  set(${out_var} ${libs} PARENT_SCOPE)
endfunction()
