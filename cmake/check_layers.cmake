# Layering check, run on every build: the engine layer includes nothing from
# the screens, the servers or the tools, and screens include no driver,
# network, window or storage header, so every screen runs unchanged in the
# headless host and in the window; game rules include none of them. The wire
# libraries include nothing but each other; the servers include no engine,
# screen or tool, and their wallet and metrics no other part of them; the
# bots include no window; the HTTP core includes none of the parts it serves.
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
         "platform/(headless|net|sdl)/|[\"<](server|tools)/|[<\"](sqlite3|curl/|SDL|cairo|boost/|httplib)"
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

# The wire libraries (the messages of the room protocol and of the games)
# are shared by the engine, the servers and the bots: they depend on none.
if(EXISTS ${SRC}/wire)
  scan(wire
       "[\"<](platform|app|account|ludo|teenpatti|server|tools)/|[<\"](sqlite3|curl/|SDL|cairo|boost/|httplib)"
       "the wire libraries depend on no engine, screen, server or network code")
endif()

# The command-line helper serves the servers and the tools alike.
if(EXISTS ${SRC}/cli)
  scan(cli
       "[\"<](platform|app|account|ludo|teenpatti|server|tools|wire)/|[<\"](sqlite3|curl/|SDL|cairo|boost/|httplib)"
       "the command-line helper depends on nothing of the system")
endif()

# The servers stand on their own: the wire libraries and the game rules, no
# engine, screen or tool (zenvora-server links no library of the client).
if(EXISTS ${SRC}/server)
  scan(server
       "[\"<](platform|app|account|tools|ludo/(match|lobby)|teenpatti/(table|lobby))/|[<\"](curl/|SDL|cairo)"
       "the servers depend on no engine, screen or tool")
endif()

# The wallet is game-neutral: it includes no room, game, account or HTTP code
# of the servers, so any game can settle through it.
if(EXISTS ${SRC}/server/wallet)
  scan(server/wallet "[\"<]server/(http|accounts|room|games)/"
       "the wallet depends on no other part of the servers")
endif()

# The SQL seam is the interface only: it includes no database and no other
# part of the servers; the two databases under it include nothing above it.
if(EXISTS ${SRC}/server/sql)
  scan(server/sql "[\"<]server/(http|accounts|room|games|wallet|metrics|sqlite|postgres)/|[<\"](sqlite3|libpq)"
       "the SQL seam depends on no database and no other part of the servers")
endif()
foreach(db sqlite postgres)
  if(EXISTS ${SRC}/server/${db})
    scan(server/${db} "[\"<]server/(http|accounts|room|games|wallet|metrics)/"
         "a database layer depends on the SQL seam only")
  endif()
endforeach()
# The HTTP core serves the account backends and the room servers alike: it
# includes none of them, nor any other part but the metrics it counts into
# and the servers' own top-level headers (the log, the cores).
if(EXISTS ${SRC}/server/http)
  scan(server/http "[\"<]server/(accounts|room|games|wallet|sqlite|postgres|redis)/|[\"<]server/admin\\.h"
       "the HTTP core depends on no account, room, game or store code")
endif()

# The metrics are counted into by the wallet, the HTTP core and the room
# server: they include none of those.
if(EXISTS ${SRC}/server/metrics)
  scan(server/metrics "[\"<]server/(http|accounts|room|games|wallet|sql|sqlite|postgres)/"
       "the metrics depend on no other part of the servers")
endif()

# The bots run headless.
if(EXISTS ${SRC}/tools/bots)
  scan(tools/bots "platform/sdl/|[<\"](SDL|cairo)" "the bots run without a window")
endif()

if(faults)
  message(FATAL_ERROR "layering check failed:${faults}")
endif()
