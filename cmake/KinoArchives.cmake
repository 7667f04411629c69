# The program takes the libraries it starts with from their archives (install-deps.sh brings them),
# and the C++ runtime too: each shared library costs every start its mapping, its symbol lookups and
# relocations and its first page faults (the program reached its own `main` in 11-16 ms with 28
# shared libraries, in 5-7 ms with the C library and the loader alone). The test, benchmark and fuzz
# programs keep the shared libraries. Where an archive is missing, everything links as before.
#
# kino_startup_library(<name> <shared item>): the link item for library <name> (libname.a): its
# archive in a program whose KINO_LINK_ARCHIVES property is on, <shared item> elsewhere.

# Each archive with the archives it needs, those needing others first.
set(KINO_ARCHIVE_TABLE
    "fltk:Xft,Xcursor,Xinerama,Xrandr,Xfixes,Xrender,Xext,X11,fontconfig"
    "Xft:fontconfig,freetype,Xrender,X11"
    "fontconfig:freetype,expat"
    "freetype:png16,brotlidec,z"
    "pixman-1:"
    "png16:z"
    "jpeg:"
    "z:"
    "brotlidec:brotlicommon"
    "brotlicommon:"
    "expat:"
    "Xcursor:Xrender,Xfixes,X11"
    "Xinerama:Xext,X11"
    "Xrandr:Xrender,Xext,X11"
    "Xrender:X11"
    "Xfixes:X11"
    "Xext:X11"
    "X11:xcb"
    "xcb:Xau,Xdmcp"
    "Xau:"
    "Xdmcp:bsd"
    "bsd:md"
    "md:")

set(KINO_ARCHIVES_FOUND ON)
foreach(row IN LISTS KINO_ARCHIVE_TABLE)
  string(REPLACE ":" ";" row "${row}")
  list(GET row 0 name)
  find_library(KINO_ARCHIVE_${name} NAMES lib${name}.a)
  if(NOT KINO_ARCHIVE_${name})
    set(KINO_ARCHIVES_FOUND OFF)
  endif()
endforeach()

if(KINO_ARCHIVES_FOUND)
  find_package(Threads REQUIRED)
  # An archive may name one defined further down the table: link items are resolved at generation.
  foreach(row IN LISTS KINO_ARCHIVE_TABLE)
    string(REPLACE ":" ";" row "${row}")
    list(LENGTH row fields)
    list(GET row 0 name)
    add_library(kino_archive_${name} STATIC IMPORTED)
    set(needs Threads::Threads m ${CMAKE_DL_LIBS})
    if(fields GREATER 1)
      list(GET row 1 others)
      string(REPLACE "," ";" others "${others}")
      foreach(other IN LISTS others)
        list(PREPEND needs kino_archive_${other})
      endforeach()
    endif()
    set_target_properties(kino_archive_${name} PROPERTIES IMPORTED_LOCATION ${KINO_ARCHIVE_${name}}
                                                           INTERFACE_LINK_LIBRARIES "${needs}")
  endforeach()
else()
  message(STATUS "Some archives of the program's libraries are missing: it links the shared libraries")
endif()

function(kino_startup_library out name shared)
  if(KINO_ARCHIVES_FOUND)
    set(${out} "$<IF:$<BOOL:$<TARGET_PROPERTY:KINO_LINK_ARCHIVES>>,kino_archive_${name},${shared}>" PARENT_SCOPE)
  else()
    set(${out} "${shared}" PARENT_SCOPE)
  endif()
endfunction()

# kino_link_archives(<program>): the program links the archives and its own C++ runtime. The window
# toolkit's opening of the screen-change library by name finds it built in
# (platform/host/BuiltInXrandr.cpp), not a second copy of the X libraries.
function(kino_link_archives program)
  if(KINO_ARCHIVES_FOUND)
    set_target_properties(${program} PROPERTIES KINO_LINK_ARCHIVES ON)
    target_link_options(${program} PRIVATE -static-libstdc++ -static-libgcc -Wl,--wrap=dlopen -Wl,--wrap=dlsym
                        -Wl,--wrap=dlclose)
  endif()
endfunction()
