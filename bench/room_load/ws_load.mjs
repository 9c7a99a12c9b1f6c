// The neutral room load: one Node `ws` client program for both servers, so
// the load client's own cost is the same on both sides. N clients in rooms
// of 4 (first half) and 6, each sending the same small chat message
// ({"TAG":"MESSAGE","T":"<µs>","VALUE":"hello"}) once per 1/RATE s through
// the server's relay room; prints one JSON line with the same figures as
// zenvora-room-load.
//
//   node ws_load.mjs zenvora PORT CLIENTS RATE SECONDS WARMUP SERVER_PID PLAYERS
//   node ws_load.mjs colyseus PORT CLIENTS RATE SECONDS WARMUP SERVER_PID
//
// zenvora: the room protocol's JSON frames (PLAYERS holds "user token" lines,
// from zenvora-room-load --players-out); a leader creates each room and the
// others join it by id. colyseus: its matchmaking request over HTTP, then
// its binary framing written out here by hand (a one-byte code, the message
// type and the message as MessagePack), as its own client library sends it.
import { readFileSync } from "node:fs";
import WebSocket from "ws";
import { cpuSeconds, rssKiB } from "./server_stats.mjs";

const [kind, ...rest] = process.argv.slice(2);
const [port, clients, rate, seconds, warmup, serverPid] = rest.slice(0, 6).map(Number);
// Read before any client connects: what the clients add is told apart from
// what the process holds anyway (its libraries, caches and threads).
const idleRss = rssKiB(serverPid);
const playersFile = rest[6];
const appKey = "00000000000000000000";
let measuring = false, sending = false, delivered = 0, failed = 0, firstError = "", inRoom = 0;
const latencies = [];
const nowUs = () => Math.round(performance.now() * 1000);
const text = () => `{"TAG":"MESSAGE","T":"${nowUs()}","VALUE":"hello"}`;
function fail(e) {
  if (!failed++) firstError = String(e?.message ?? e);
}
function heard(sentUs) {
  if (!measuring) return;
  delivered++;
  latencies.push((nowUs() - sentUs) / 1000);
}

// ---- zenvora: numbered JSON frames, acknowledged every 32
class ZenvoraClient {
  constructor(user, token) {
    this.user = user, this.token = token, this.seq = 0, this.received = 0, this.unacked = 0;
    this.waiting = new Map();  // op -> resolve
  }
  open() {
    return new Promise((resolve, reject) => {
      this.ws = new WebSocket(`ws://127.0.0.1:${port}/`, { perMessageDeflate: false });
      this.ws.on("error", reject);
      this.ws.on("close", () => (this.closed = true));
      this.ws.on("message", (data) => this.onFrame(data.toString()));
      this.ws.on("open", () => {
        this.waiting.set("connect", resolve);
        this.ws.send(JSON.stringify({ op: "connect", version: 1, appKey, user: this.user,
                                      auth: this.token, recovery: 0 }));
      });
    });
  }
  op(j) {
    this.ws.send(JSON.stringify({ seq: ++this.seq, ...j }));
  }
  ask(op, j) {
    return new Promise((resolve) => {
      this.waiting.set(op, resolve);
      this.op({ op, ...j });
    });
  }
  onFrame(s) {
    // The busy case without a full parse: a numbered chat. Its text is the
    // frame's last field, a JSON string holding the chat's own JSON.
    if (s.startsWith('{"seq":') && s.includes('"op":"chat"')) {
      this.count(parseInt(s.slice(7), 10));
      const at = s.indexOf('\\"T\\":\\"');
      if (at >= 0) heard(parseInt(s.slice(at + 8), 10));
      return;
    }
    const j = JSON.parse(s);
    if (j.op === "ack") return;
    if (j.seq !== undefined) this.count(j.seq);
    if (j.op === "chat" && j.message) {
      const at = j.message.indexOf('"T":"');
      if (at >= 0) heard(parseInt(j.message.slice(at + 5), 10));
      return;
    }
    const done = this.waiting.get(j.op);
    if (done) {
      this.waiting.delete(j.op);
      done(j);
    }
  }
  // A numbered frame came in: acknowledged after 32.
  count(seq) {
    this.received = seq;
    if (++this.unacked >= 32) {
      this.unacked = 0;
      this.ws.send(`{"op":"ack","received":${seq}}`);
    }
  }
  chat() {
    if (this.ready && !this.closed)
      this.ws.send(`{"seq":${++this.seq},"op":"chat","message":${JSON.stringify(text())}}`);
  }
}

async function zenvoraRooms(all) {
  const players = readFileSync(playersFile, "utf8").trim().split("\n").map((l) => l.split(" "));
  for (let i = 0; i < clients; ) {
    const size = i < clients / 2 ? 4 : 6;
    const group = players.slice(i, Math.min(clients, i + size)).map(([u, t]) => new ZenvoraClient(u, t));
    i += group.length;
    all.push(...group);
    try {
      const leader = group[0];
      if ((await leader.open()).result !== 0) throw new Error("connect refused");
      const made = await leader.ask("createRoom", { name: "bench", owner: "bench", maxUsers: size,
                                                    properties: {} });
      if (made.result !== 0) throw new Error("createRoom refused");
      await Promise.all(group.map(async (c, k) => {
        if (k > 0 && (await c.open()).result !== 0) throw new Error("connect refused");
        if ((await c.ask("joinRoom", { roomId: made.roomId })).result !== 0) throw new Error("join refused");
        if ((await c.ask("subscribeRoom", { roomId: made.roomId })).result !== 0) throw new Error("subscribe refused");
        c.ready = true;
        inRoom++;
      }));
    } catch (e) {
      fail(e);
    }
  }
  return all;
}

// ---- colyseus: matchmaking over HTTP, then its binary frames
const JOIN_ROOM = 10, ROOM_DATA = 13;
const short = (s) => {
  const b = Buffer.from(s);
  return Buffer.concat([Buffer.from([0xa0 | b.length]), b]);
};
const chatHead = Buffer.concat([Buffer.from([ROOM_DATA]), short("chat")]);
const TAG = Buffer.concat([short("TAG"), short("MESSAGE"), short("T")]);
const VALUE = Buffer.concat([short("VALUE"), short("hello")]);

class ColyseusClient {
  async open(size) {
    const res = await fetch(`http://127.0.0.1:${port}/matchmake/joinOrCreate/relay`, {
      method: "POST", headers: { "Content-Type": "application/json", Accept: "application/json" },
      body: JSON.stringify({ size }),
    });
    const seat = await res.json();
    if (!seat.roomId) throw new Error("no seat: " + JSON.stringify(seat));
    await new Promise((resolve, reject) => {
      this.ws = new WebSocket(`ws://127.0.0.1:${port}/${seat.processId}/${seat.roomId}?sessionId=${seat.sessionId}`,
                              { perMessageDeflate: false });
      this.ws.binaryType = "nodebuffer";
      this.ws.on("error", reject);
      this.ws.on("close", () => (this.closed = true));
      this.ws.on("message", (d) => {
        if (d[0] === JOIN_ROOM) {
          this.ws.send(Buffer.from([JOIN_ROOM]));  // acknowledges the join
          this.ready = true;
          inRoom++;
          resolve();
        } else if (d[0] === ROOM_DATA) {
          // ... "T" then its digits as a short string
          const at = d.indexOf("\xa1T", 0, "latin1");
          if (at >= 0) {
            const n = d[at + 2] & 0x1f;
            heard(parseInt(d.toString("latin1", at + 3, at + 3 + n), 10));
          }
        }
      });
    });
  }
  chat() {
    if (!this.ready || this.closed) return;
    const t = short(String(nowUs()));
    this.ws.send(Buffer.concat([chatHead, Buffer.from([0x83]), TAG, t, VALUE]));
  }
}

async function colyseusRooms(all) {
  for (let i = 0; i < clients; ) {
    const size = i < clients / 2 ? 4 : 6;
    const group = [];
    for (let k = 0; k < size && i < clients; ++k, ++i) group.push(new ColyseusClient());
    all.push(...group);
    await Promise.all(group.map((c) => c.open(size).catch(fail)));
  }
  return all;
}

// Joining has a minute: a server too loaded to seat everyone is measured
// with those it did seat (the others count as failed).
const joining = [];
const all = await Promise.race([
  kind === "zenvora" ? zenvoraRooms(joining) : colyseusRooms(joining),
  new Promise((r) => setTimeout(() => r(joining), 60000)),
]);
failed += Math.max(0, clients - inRoom - failed);
const period = 1000 / rate;
sending = true;
all.forEach((c, k) => {
  setTimeout(() => setInterval(() => sending && c.chat(), period), (period * k) / all.length);
});
await new Promise((r) => setTimeout(r, warmup * 1000));
const serverCpu0 = cpuSeconds(serverPid), ownCpu0 = process.cpuUsage();
measuring = true;
const started = performance.now();
await new Promise((r) => setTimeout(r, seconds * 1000));
measuring = false;
const elapsed = (performance.now() - started) / 1000;
const serverCpu = serverCpu0 >= 0 ? cpuSeconds(serverPid) - serverCpu0 : -1;
const own = process.cpuUsage(ownCpu0);
const rss = rssKiB(serverPid);
latencies.sort((a, b) => a - b);
const pct = (p) => (latencies.length ? latencies[Math.min(latencies.length - 1, Math.floor(p * latencies.length))] : -1);
// Up to 2,000 evenly spaced latencies, so that several processes' figures
// can be merged (compare.sh's PROCS).
const sample = [];
for (let k = 0; k < Math.min(2000, latencies.length); ++k)
  sample.push(latencies[Math.floor((k * latencies.length) / Math.min(2000, latencies.length))]);
console.log(JSON.stringify({
  server: kind, load: "ws", sample, clients, connected: inRoom, failed, ...(failed ? { first_error: firstError } : {}),
  deliveries_per_s: delivered / elapsed, p50_ms: pct(0.5), p99_ms: pct(0.99),
  server_rss_kib: rss, rss_per_client_kib: rss > 0 && inRoom ? rss / inRoom : -1,
  server_idle_rss_kib: idleRss,
  rss_added_per_client_kib: rss > 0 && idleRss > 0 && inRoom ? (rss - idleRss) / inRoom : -1,
  server_cpu_percent: serverCpu >= 0 ? (100 * serverCpu) / elapsed : -1,
  server_cpu_us_per_delivery: serverCpu >= 0 && delivered ? (1e6 * serverCpu) / delivered : -1,
  load_tool_cpu_percent: (own.user + own.system) / 1e4 / elapsed,
}));
process.exit(0);
