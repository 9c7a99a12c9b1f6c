#pragma once
// The Lua scripts the Redis rooms run on the server, each one atomic there.
// ARGV[1] is always the key prefix of the cluster (one per game) and
// ARGV[2] the calling node, where a script needs it. The keys under prefix P:
//
//   P epoch          when this Redis first saw the cluster (ms): a fresh or
//                    restarted Redis makes no table until every live node had
//                    time to bring its tables back
//   P node:N         node N's address, with its lease as the key's expiry
//   P order          the counter that orders the rooms by age
//   P rooms          every registered room by age (a sorted set)
//   P open:M         the rooms of one match key M (owner, size, properties)
//                    that have a free seat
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
#include <string>

namespace zv::server::redis::scripts {

// Shared by every script: the prefix, the server's clock, a node's lease, and
// the removal of a room whose node is gone.
inline const std::string kCommon = R"lua(
local P = ARGV[1]
local function now()
  local t = redis.call('TIME')
  return tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
end
local function alive(node)
  return redis.call('EXISTS', P .. 'node:' .. node) == 1
end
local function dropRoom(id)
  local r = P .. 'room:' .. id
  local key = redis.call('HGET', r, 'match')
  if key then redis.call('ZREM', P .. 'open:' .. key, id) end
  redis.call('ZREM', P .. 'rooms', id)
  redis.call('DEL', r, P .. 'holds:' .. id, P .. 'id:' .. id)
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

// ARGV: P, node, address, lease ms. Renews the node's lease; 1 when the node
// was not registered (first beat, an expired lease or a restarted Redis):
// the node then brings back what it holds.
inline const std::string kHeartbeat = kCommon + R"lua(
epoch(now())
local k = P .. 'node:' .. ARGV[2]
local was = redis.call('EXISTS', k)
redis.call('SET', k, ARGV[3], 'PX', ARGV[4])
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
local r = P .. 'room:' .. id
local order = redis.call('HGET', r, 'order')
if not order then
  order = redis.call('INCR', P .. 'order')
  redis.call('ZADD', P .. 'rooms', order, id)
  redis.call('HSET', r, 'order', order)
end
-- Only rooms with a free seat are in their match key's list, so a seat is
-- found among the tables still filling, not among every table that plays.
local was = redis.call('HGET', r, 'match')
if was and was ~= ARGV[7] then redis.call('ZREM', P .. 'open:' .. was, id) end
if tonumber(ARGV[10]) >= tonumber(ARGV[5]) then
  redis.call('ZREM', P .. 'open:' .. ARGV[7], id)
else
  redis.call('ZADD', P .. 'open:' .. ARGV[7], order, id)
end
redis.call('HSET', r, 'node', ARGV[2], 'owner', ARGV[4], 'max', ARGV[5], 'props', ARGV[6],
           'match', ARGV[7], 'name', ARGV[8], 'users', ARGV[9], 'members', ARGV[10])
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
if equal then
  if cur ~= '0' and redis.call('HGET', P .. 'room:' .. cur, 'match') == key then
    return {'here', cur}
  end
  for _, id in ipairs(redis.call('ZRANGE', P .. 'open:' .. key, 0, -1)) do
    if id ~= cur then
      local s = seat(id)
      if s then return s end
    end
  end
else
  local want = cjson.decode(ARGV[5])
  for _, id in ipairs(redis.call('ZRANGE', P .. 'rooms', 0, -1)) do
    if id ~= cur then
      local props = redis.call('HGET', P .. 'room:' .. id, 'props')
      local fits = props ~= false
      if fits then
        local have = cjson.decode(props)
        for k, v in pairs(want) do
          if have[k] ~= v then fits = false end
        end
      end
      if fits then
        local s = seat(id)
        if s then return s end
      end
    end
  end
end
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
local r = P .. 'room:' .. id
if redis.call('EXISTS', r) == 0 then
  local order = redis.call('INCR', P .. 'order')
  redis.call('ZADD', P .. 'rooms', order, id)
  redis.call('ZADD', P .. 'open:' .. ARGV[7], order, id)
  redis.call('HSET', r, 'order', order, 'users', '[]', 'members', 0)
end
redis.call('HSET', r, 'node', ARGV[2], 'owner', ARGV[4], 'max', ARGV[5], 'props', ARGV[6],
           'match', ARGV[7], 'name', ARGV[8])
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
local room = '0'
for _, id in ipairs(redis.call('ZRANGE', P .. 'rooms', 0, -1)) do
  local r = P .. 'room:' .. id
  if redis.call('HGET', r, 'node') == n then
    for _, u in ipairs(cjson.decode(redis.call('HGET', r, 'users') or '[]')) do
      if u == ARGV[2] then room = id end
    end
  end
end
return {s, room}
)lua";

// ARGV: P. Every live room, oldest first, nine fields each: id, name, owner,
// max, props, users, node, members, reserved seats (an integer).
inline const std::string kRooms = kCommon + R"lua(
local t = now()
local out = {}
for _, id in ipairs(redis.call('ZRANGE', P .. 'rooms', 0, -1)) do
  local f = redis.call('HMGET', P .. 'room:' .. id, 'name', 'owner', 'max', 'props', 'users',
                       'node', 'members')
  if f[6] and alive(f[6]) then
    local holds = P .. 'holds:' .. id
    redis.call('ZREMRANGEBYSCORE', holds, '-inf', t)
    out[#out + 1] = id
    for i = 1, 7 do out[#out + 1] = f[i] or '' end
    out[#out + 1] = redis.call('ZCARD', holds)
  elseif f[6] then
    dropRoom(id)
  end
end
return out
)lua";

}  // namespace zv::server::redis::scripts
