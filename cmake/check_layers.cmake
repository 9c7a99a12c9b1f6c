# Layering check, run on every build: the engine layer includes nothing from
# the screens, the servers or the tools, and screens include no driver,
# network, window or storage header, so every screen runs unchanged in the
# headless host and in the window; game rules include none of them.
#   cmake -DSRC=<repo>/src -P check_layers.cmake
set(faults "")

function(scan folder pattern why)
  file(GLOB_RECURSE files ${SRC}/${folder}/*.h ${SRC}/${folder}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(l ${lines})
      if(l MATCHES "${pattern}")
        file(RELATIVE_PATH rel ${SRC} ${f})
        string(STRIP "${l}" l)
        set(faults "${faults}\n  src/${rel}: ${l} (${why})")
      endif()
    endforeach()
  endforeach()
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

scan(platform "[\"<](app|account|ludo|teenpatti|server|tools)/"
     "the engine layer must not depend on screens, servers or tools")
foreach(screens app account ludo teenpatti)
  if(EXISTS ${SRC}/${screens})
    scan(${screens}
         "platform/(headless|net|sdl)/|[<\"](sqlite3|curl/|SDL|cairo|boost/|httplib)"
         "screens see only the engine layer's interfaces")
  endif()
endforeach()

# Game rules are free of the engine, the screens and the network: the room
# server and the table share them.
foreach(rules ludo/rules teenpatti/rules)
  if(EXISTS ${SRC}/${rules})
    scan(${rules}
         "[\"<](platform|app|account|server|tools|ludo/(match|lobby)|teenpatti/(table|lobby))/|[<\"](sqlite3|curl/|SDL|cairo|boost/|httplib)"
         "game rules depend on no engine, screen, server or network code")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "layering check failed:${faults}")
endif()
