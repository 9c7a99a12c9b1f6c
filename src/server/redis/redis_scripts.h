#pragma once
// The Lua scripts the Redis rooms run on the server, each one atomic there.
// ARGV[1] is always the key prefix of the cluster (one per game) and
// ARGV[2] the calling node, where a script needs it. The keys under prefix P:
//
//   P epoch          when this Redis first saw the cluster (ms): a fresh or
//                    restarted Redis makes no table until every live node had
//                    time to bring its tables back
//   P node:N         node N's address, with its lease as the key's expiry
//   P nodes          the registered nodes by the end of their leases (a
//                    sorted set): the rooms of one whose lease ran out are
//                    cleared a few at a time
//   P noderooms:N    the rooms node N registered (a set)
//   P order          the counter that orders the rooms by age
//   P rooms          every registered room by age (a sorted set)
//   P open:M         the rooms of one match key M (owner, size, properties)
//                    that have a free seat, by age
//   P free           every room with a free seat, by age
//   P prop:L:K=V     the rooms with a free seat that have property K with
//                    value V (L: the length of K), by age
//   P room:ID        a room: node, owner, max, props (JSON), match, name,
//                    users (JSON), members, order
//   P holds:ID       the room's reserved seats: hold id -> expiry (ms)
//   P holdseq        the counter of hold ids
//   P id:ID          which node owns room id ID (expiring while only claimed)
//   P creating:M     who is making the table of match key M right now
//   P user:U         "NODE SESSION OPENED": user U's live session
//   P inbox:N        sessions node N must end (replaced on another node)
//   P pass:H         a redirect's pass by its digest H: user, room, hold
//                    (expiring with the pass)
//
// A room is in open:M, free and its properties' prop lists exactly while it
// has fewer members than seats (reserved seats are counted when a seat is
// taken, as they expire by time), so matchmaking walks the tables still
// filling, never every table that plays.
#include <string>

namespace zv::server::redis::scripts {

// Shared by every script: the prefix, the server's clock, a node's lease, a
// room's place in the lists of free rooms and the walk of one, and the
// removal of a room whose node is gone.
inline const std::string kCommon = R"lua(
local P = ARGV[1]
local function now()
  local t = redis.call('TIME')
  return tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
end
local function alive(node)
  return redis.call('EXISTS', P .. 'node:' .. node) == 1
end
-- A room's properties, name -> value, from their JSON ({} when unreadable).
local function decodeProps(text)
  local ok, t = pcall(cjson.decode, text or '')
  local out = {}
  if ok and type(t) == 'table' then
    for k, v in pairs(t) do
      if type(k) == 'string' and type(v) == 'string' then out[k] = v end
    end
  end
  return out
end
local function propList(k, v)
  return P .. 'prop:' .. #k .. ':' .. k .. '=' .. v
end
-- Puts a room in (open) or takes it out of the lists matchmaking walks.
local function index(id, order, match, props, open)
  local lists = {P .. 'open:' .. match, P .. 'free'}
  for k, v in pairs(props) do lists[#lists + 1] = propList(k, v) end
  for _, l in ipairs(lists) do
    if open then redis.call('ZADD', l, order, id) else redis.call('ZREM', l, id) end
  end
end
local function dropRoom(id)
  local r = P .. 'room:' .. id
  local f = redis.call('HMGET', r, 'match', 'props', 'node')
  if f[1] then index(id, 0, f[1], decodeProps(f[2]), false) end
  if f[3] then redis.call('SREM', P .. 'noderooms:' .. f[3], id) end
  redis.call('ZREM', P .. 'rooms', id)
  redis.call('DEL', r, P .. 'holds:' .. id, P .. 'id:' .. id)
end
-- Writes room id as node has it (members nil: the count known) and keeps it
-- in the lists it belongs to.
local function place(id, node, owner, max, props, match, name, members)
  local r = P .. 'room:' .. id
  local was = redis.call('HMGET', r, 'order', 'match', 'props', 'node', 'members')
  local order = was[1]
  if not order then
    order = redis.call('INCR', P .. 'order')
    redis.call('ZADD', P .. 'rooms', order, id)
    redis.call('HSET', r, 'order', order, 'users', '[]')
  end
  if was[2] and (was[2] ~= match or was[3] ~= props) then
    index(id, 0, was[2], decodeProps(was[3]), false)
  end
  if was[4] and was[4] ~= node then redis.call('SREM', P .. 'noderooms:' .. was[4], id) end
  redis.call('SADD', P .. 'noderooms:' .. node, id)
  redis.call('ZADD', P .. 'nodes', 'NX', 0, node)
  members = members or tonumber(was[5]) or 0
  index(id, order, match, decodeProps(props), members < (tonumber(max) or 0))
  redis.call('HSET', r, 'node', node, 'owner', owner, 'max', max, 'props', props, 'match', match,
             'name', name, 'members', members)
end
-- Walks a list of rooms oldest first, a page at a time: the first seat
-- that seat gives at a room fits accepts, or nil.
local function walk(list, fits, seat)
  local after = '-inf'
  while true do
    local page = redis.call('ZRANGEBYSCORE', list, after, '+inf', 'WITHSCORES', 'LIMIT', 0, 64)
    for i = 1, #page, 2 do
      if fits(page[i]) then
        local s = seat(page[i])
        if s then return s end
      end
    end
    if #page < 128 then return nil end
    after = '(' .. page[#page]
  end
end
local function epoch(t)
  local e = redis.call('GET', P .. 'epoch')
  if not e then
    redis.call('SET', P .. 'epoch', t)
    return t
  end
  return tonumber(e)
end
)lua";

// ARGV: P, node, address, lease ms, purge. Renews the node's lease; 1 when
// the node was not registered (first beat, an expired lease or a restarted
// Redis): the node then brings back what it holds. Clears up to purge rooms
// of nodes whose lease ran out, so they leave the lists matchmaking walks
// without a walk having to meet each.
inline const std::string kHeartbeat = kCommon + R"lua(
local t = now()
epoch(t)
local k = P .. 'node:' .. ARGV[2]
local was = redis.call('EXISTS', k)
redis.call('SET', k, ARGV[3], 'PX', ARGV[4])
redis.call('ZADD', P .. 'nodes', t + tonumber(ARGV[4]), ARGV[2])
local budget = tonumber(ARGV[5]) or 0
for _, n in ipairs(redis.call('ZRANGEBYSCORE', P .. 'nodes', '-inf', t, 'LIMIT', 0, 8)) do
  if budget <= 0 then break end
  if not alive(n) then
    local set = P .. 'noderooms:' .. n
    for _, id in ipairs(redis.call('SPOP', set, budget)) do
      if redis.call('HGET', P .. 'room:' .. id, 'node') == n then dropRoom(id) end
      budget = budget - 1
    end
    if redis.call('SCARD', set) == 0 then redis.call('ZREM', P .. 'nodes', n) end
  end
end
if was == 1 then return 0 end
return 1
)lua";

// ARGV: P, node, claim ms, settle ms, id... Claims room ids for the node's
// next rooms; returns those it got. None while the cluster settles.
inline const std::string kClaimIds = kCommon + R"lua(
local t = now()
if t - epoch(t) < tonumber(ARGV[4]) then return {} end
local got = {}
for i = 5, #ARGV do
  if redis.call('SET', P .. 'id:' .. ARGV[i], ARGV[2], 'PX', ARGV[3], 'NX') then
    got[#got + 1] = ARGV[i]
  end
end
return got
)lua";

// ARGV: P, node, claim ms, id... Keeps the node's claims on ids it has not
// used yet (after a restart of Redis: claims them again); returns those
// that are its own.
inline const std::string kKeepIds = kCommon + R"lua(
local kept = {}
for i = 4, #ARGV do
  local k = P .. 'id:' .. ARGV[i]
  local holder = redis.call('GET', k)
  if holder == ARGV[2] then
    redis.call('PEXPIRE', k, ARGV[3])
    kept[#kept + 1] = ARGV[i]
  elseif not holder then
    redis.call('SET', k, ARGV[2], 'PX', ARGV[3])
    kept[#kept + 1] = ARGV[i]
  end
end
return kept
)lua";

// ARGV: P, node, id, owner, max, props, match, name, users, members,
// consumed hold... Writes the node's room as it is now; 0 when the id
// belongs to another node's room.
inline const std::string kPutRoom = kCommon + R"lua(
local id = ARGV[3]
local idk = P .. 'id:' .. id
local holder = redis.call('GET', idk)
if holder and holder ~= ARGV[2] then return 0 end
redis.call('SET', idk, ARGV[2])
place(id, ARGV[2], ARGV[4], ARGV[5], ARGV[6], ARGV[7], ARGV[8], tonumber(ARGV[10]) or 0)
redis.call('HSET', P .. 'room:' .. id, 'users', ARGV[9])
for i = 11, #ARGV do redis.call('ZREM', P .. 'holds:' .. id, ARGV[i]) end
return 1
)lua";

// ARGV: P, node, id. Removes the node's room.
inline const std::string kDropRoom = kCommon + R"lua(
if redis.call('HGET', P .. 'room:' .. ARGV[3], 'node') == ARGV[2] then dropRoom(ARGV[3]) end
if redis.call('GET', P .. 'id:' .. ARGV[3]) == ARGV[2] then redis.call('DEL', P .. 'id:' .. ARGV[3]) end
return 1
)lua";

// ARGV: P, node, equal (1/0), match, props, current room, may create (1/0),
// hold ms, settle ms, creation token, creation ms. The matchmaking decision:
//   {'here', id}                    already at a table that fits
//   {'seat', id, hold, node, addr}  a seat reserved at the oldest open room
//   {'none'}                        nothing fits and nothing may be made
//   {'wait'}                        another request is making the table
//                                   (or the cluster settles): ask again
//   {'create'}                      the caller makes the table, then
//                                   registers it with kCreated
inline const std::string kSeat = kCommon + R"lua(
local t = now()
local node, equal, key, cur = ARGV[2], ARGV[3] == '1', ARGV[4], ARGV[6]
local life = tonumber(ARGV[8])
local function seat(id)
  local r = P .. 'room:' .. id
  local f = redis.call('HMGET', r, 'node', 'max', 'members')
  if not f[1] then return nil end
  local addr = redis.call('GET', P .. 'node:' .. f[1])
  if not addr then
    dropRoom(id)
    return nil
  end
  local holds = P .. 'holds:' .. id
  redis.call('ZREMRANGEBYSCORE', holds, '-inf', t)
  if tonumber(f[3]) + redis.call('ZCARD', holds) >= tonumber(f[2]) then return nil end
  local h = redis.call('INCR', P .. 'holdseq')
  redis.call('ZADD', holds, t + life, h)
  return {'seat', id, tostring(h), f[1], addr}
end
local found
if equal then
  if cur ~= '0' and redis.call('HGET', P .. 'room:' .. cur, 'match') == key then
    return {'here', cur}
  end
  found = walk(P .. 'open:' .. key, function(id) return id ~= cur end, seat)
else
  -- Every room that has each wished property with its value, other than
  -- the player's own: the wished property's list with the fewest rooms is
  -- walked and each of its rooms looked up in the others' (every room with
  -- a free seat for an empty wish).
  local lists, base, size = {}, P .. 'free', nil
  for k, v in pairs(decodeProps(ARGV[5])) do lists[#lists + 1] = propList(k, v) end
  for _, l in ipairs(lists) do
    local n = redis.call('ZCARD', l)
    if not size or n < size then base, size = l, n end
  end
  found = walk(base, function(id)
    if id == cur then return false end
    for _, l in ipairs(lists) do
      if l ~= base and not redis.call('ZSCORE', l, id) then return false end
    end
    return true
  end, seat)
end
if found then return found end
if ARGV[7] ~= '1' then return {'none'} end
if t - epoch(t) < tonumber(ARGV[9]) then return {'wait'} end
local lock = P .. 'creating:' .. key
local holder = redis.call('GET', lock)
if holder and holder ~= ARGV[10] then return {'wait'} end
redis.call('SET', lock, ARGV[10], 'PX', ARGV[11])
return {'create'}
)lua";

// ARGV: P, node, id, owner, max, props, match, name, hold ms, creation
// token. Registers the table the caller made for kSeat's 'create' and
// reserves its first seat: {'seat', id, hold}, or {'taken'} when the id
// is another node's.
inline const std::string kCreated = kCommon + R"lua(
local t = now()
local id = ARGV[3]
local lock = P .. 'creating:' .. ARGV[7]
if redis.call('GET', lock) == ARGV[10] then redis.call('DEL', lock) end
local idk = P .. 'id:' .. id
local holder = redis.call('GET', idk)
if holder and holder ~= ARGV[2] then return {'taken'} end
redis.call('SET', idk, ARGV[2])
place(id, ARGV[2], ARGV[4], ARGV[5], ARGV[6], ARGV[7], ARGV[8], nil)
local h = redis.call('INCR', P .. 'holdseq')
redis.call('ZADD', P .. 'holds:' .. id, t + tonumber(ARGV[9]), h)
return {'seat', id, tostring(h)}
)lua";

// ARGV: P, node, match, creation token. The table could not be made: the
// next request may make it.
inline const std::string kCreateFailed = kCommon + R"lua(
local lock = P .. 'creating:' .. ARGV[3]
if redis.call('GET', lock) == ARGV[4] then redis.call('DEL', lock) end
return 1
)lua";

// ARGV: P, node, id, user, hold id (0: none yet), pass digest, pass ms.
// A pass for a redirect to the room's node, keeping the hold (or reserving
// a free seat) as long as the pass lives, so that the seat is free again
// when it is not taken:
//   {'pass', addr}  the room's node's address
//   {'none'}        no live node other than the caller holds the room, or
//                   the hold expired
//   {'full'}        no free seat to reserve
inline const std::string kPass = kCommon + R"lua(
local t = now()
local id = ARGV[3]
local f = redis.call('HMGET', P .. 'room:' .. id, 'node', 'max', 'members')
if not f[1] or f[1] == ARGV[2] then return {'none'} end
local addr = redis.call('GET', P .. 'node:' .. f[1])
if not addr then
  dropRoom(id)
  return {'none'}
end
local holds = P .. 'holds:' .. id
local h = ARGV[5]
if h == '0' then
  redis.call('ZREMRANGEBYSCORE', holds, '-inf', t)
  if tonumber(f[3]) + redis.call('ZCARD', holds) >= tonumber(f[2]) then return {'full'} end
  h = tostring(redis.call('INCR', P .. 'holdseq'))
else
  local until_ = redis.call('ZSCORE', holds, h)
  if not until_ or tonumber(until_) < t then return {'none'} end
end
redis.call('ZADD', holds, t + tonumber(ARGV[7]), h)
local k = P .. 'pass:' .. ARGV[6]
redis.call('DEL', k)
redis.call('HSET', k, 'user', ARGV[4], 'room', id, 'hold', h)
redis.call('PEXPIRE', k, ARGV[7])
return {'pass', addr}
)lua";

// ARGV: P, node, pass digest, user, room id. Takes the pass on the room's
// node: {'seat', hold}, or {'none'} when it is unknown, expired, another
// user's or room's (left alone then), or its hold is gone.
inline const std::string kRedeem = kCommon + R"lua(
local t = now()
local k = P .. 'pass:' .. ARGV[3]
local v = redis.call('HMGET', k, 'user', 'room', 'hold')
if not v[1] or v[1] ~= ARGV[4] or v[2] ~= ARGV[5] then return {'none'} end
redis.call('DEL', k)
if redis.call('HGET', P .. 'room:' .. v[2], 'node') ~= ARGV[2] then return {'none'} end
local until_ = redis.call('ZSCORE', P .. 'holds:' .. v[2], v[3])
if not until_ or tonumber(until_) < t then return {'none'} end
return {'seat', v[3]}
)lua";

// ARGV: P, room id, hold id.
inline const std::string kRelease = kCommon + R"lua(
redis.call('ZREM', P .. 'holds:' .. ARGV[2], ARGV[3])
return 1
)lua";

// A user's entry is "NODE SESSION OPENED": OPENED is when the session
// opened (µs of the node's clock), so the newer of two sessions that open at
// once on two nodes wins, whichever reaches Redis first.

// ARGV: P, node, user, session, opened. The user's session is live on this
// node: returns {replaced session here or '0', node told to end one or ''},
// or {'self'} when the user opened a newer session elsewhere meanwhile (this
// one then ends).
inline const std::string kOnline = kCommon + R"lua(
local k = P .. 'user:' .. ARGV[3]
local old = redis.call('GET', k)
local n, s, t
if old then n, s, t = string.match(old, '^(%S+) (%S+) (%S+)$') end
if n and n ~= ARGV[2] and alive(n) and tonumber(t) > tonumber(ARGV[5]) then
  return {'self'}
end
redis.call('SET', k, ARGV[2] .. ' ' .. ARGV[4] .. ' ' .. ARGV[5])
if not n or (n == ARGV[2] and s == ARGV[4]) then return {'0', ''} end
if n == ARGV[2] then return {s, ''} end
if alive(n) then
  redis.call('RPUSH', P .. 'inbox:' .. n, s)
  redis.call('PEXPIRE', P .. 'inbox:' .. n, 60000)
  return {'0', n}
end
return {'0', ''}
)lua";

// ARGV: P, node, user, session, opened. Brings back a session of this node
// after a restart of Redis: 1, or 0 when the user has a newer one elsewhere
// (which then stays; an older one elsewhere is told to end).
inline const std::string kUserBack = kCommon + R"lua(
local k = P .. 'user:' .. ARGV[3]
local v = ARGV[2] .. ' ' .. ARGV[4] .. ' ' .. ARGV[5]
local old = redis.call('GET', k)
if old and old ~= v then
  local n, s, t = string.match(old, '^(%S+) (%S+) (%S+)$')
  if n and n ~= ARGV[2] and alive(n) then
    if tonumber(t) >= tonumber(ARGV[5]) then return 0 end
    redis.call('RPUSH', P .. 'inbox:' .. n, s)
    redis.call('PEXPIRE', P .. 'inbox:' .. n, 60000)
  end
end
redis.call('SET', k, v)
return 1
)lua";

// ARGV: P, node, user, session, opened.
inline const std::string kOffline = kCommon + R"lua(
local k = P .. 'user:' .. ARGV[3]
if redis.call('GET', k) == ARGV[2] .. ' ' .. ARGV[4] .. ' ' .. ARGV[5] then
  redis.call('DEL', k)
end
return 1
)lua";

// ARGV: P, user. {session, room id or '0'}, or nil when not online.
inline const std::string kWhere = kCommon + R"lua(
local v = redis.call('GET', P .. 'user:' .. ARGV[2])
if not v then return nil end
local n, s = string.match(v, '^(%S+) (%S+) ')
if not n or not alive(n) then return nil end
-- The newest room of the user's node that lists the user.
local room, newest = '0', -1
for _, id in ipairs(redis.call('SMEMBERS', P .. 'noderooms:' .. n)) do
  local f = redis.call('HMGET', P .. 'room:' .. id, 'node', 'users', 'order')
  if f[1] == n and (tonumber(f[3]) or 0) > newest then
    for _, u in ipairs(cjson.decode(f[2] or '[]')) do
      if u == ARGV[2] then room, newest = id, tonumber(f[3]) or 0 end
    end
  end
end
return {s, room}
)lua";

// ARGV: P, after, count. A page of the live rooms, oldest first: up to count
// (at most 1024) rooms younger than the cursor after (0: from the first),
// so no call walks every room. The next page's cursor ('' after the last
// page), then nine fields a room: id, name, owner, max, props, users, node,
// members, reserved seats (an integer).
inline const std::string kRooms = kCommon + R"lua(
local t = now()
local count = math.max(1, math.min(tonumber(ARGV[3]) or 256, 1024))
local page = redis.call('ZRANGEBYSCORE', P .. 'rooms', '(' .. (tonumber(ARGV[2]) or 0), '+inf',
                        'WITHSCORES', 'LIMIT', 0, count)
local out = {''}
for i = 1, #page, 2 do
  local id = page[i]
  local f = redis.call('HMGET', P .. 'room:' .. id, 'name', 'owner', 'max', 'props', 'users',
                       'node', 'members')
  if f[6] and alive(f[6]) then
    local holds = P .. 'holds:' .. id
    redis.call('ZREMRANGEBYSCORE', holds, '-inf', t)
    out[#out + 1] = id
    for j = 1, 7 do out[#out + 1] = f[j] or '' end
    out[#out + 1] = redis.call('ZCARD', holds)
  elseif f[6] then
    dropRoom(id)
  end
end
if #page == 2 * count then out[1] = page[#page] end
return out
)lua";

}  // namespace zv::server::redis::scripts
