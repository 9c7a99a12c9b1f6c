// The same workload as zenvora-room-load against the relay room of server.mjs:
// N clients in rooms of 4 (first half) and 6, each sending one small chat
// message per 1/RATE s; prints one JSON line with the same figures.
//   node load.mjs PORT CLIENTS RATE SECONDS WARMUP SERVER_PID
import { Client } from "@colyseus/sdk";
import { cpuSeconds, rssKiB } from "./server_stats.mjs";

const [port, clients, rate, seconds, warmup, serverPid] = process.argv.slice(2).map(Number);
// Read before any client connects: what the clients add is told apart from
// what the process holds anyway (its libraries, caches and threads).
const idleRss = rssKiB(serverPid);
const client = new Client(`ws://127.0.0.1:${port}`);
const rooms = [];
let measuring = false, delivered = 0, failed = 0, firstError = "";
const latencies = [];

async function join(size) {
  try {
    const room = await client.joinOrCreate("relay", { size });
    room.onMessage("chat", (m) => {
      if (!measuring) return;
      delivered++;
      latencies.push(performance.now() - m.T);
    });
    rooms.push(room);
  } catch (e) {
    if (!failed++) firstError = String(e?.message ?? e);
  }
}

// Rooms fill one after the other: join in groups of the room size.
for (let i = 0; i < clients; ) {
  const size = i < clients / 2 ? 4 : 6;
  const group = [];
  for (let k = 0; k < size && i < clients; ++k, ++i) group.push(join(size));
  await Promise.all(group);
}

const period = 1000 / rate;
rooms.forEach((room, k) => {
  setTimeout(() => {
    setInterval(() => room.send("chat", { TAG: "MESSAGE", T: performance.now(), VALUE: "hello" }), period);
  }, (period * k) / rooms.length);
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
console.log(JSON.stringify({
  server: "colyseus", clients, connected: rooms.length, failed, ...(failed ? { first_error: firstError } : {}),
  deliveries_per_s: delivered / elapsed, p50_ms: pct(0.5), p99_ms: pct(0.99),
  server_rss_kib: rss, rss_per_client_kib: rss > 0 && rooms.length ? rss / rooms.length : -1,
  server_idle_rss_kib: idleRss,
  rss_added_per_client_kib: rss > 0 && idleRss > 0 && rooms.length ? (rss - idleRss) / rooms.length : -1,
  server_cpu_percent: serverCpu >= 0 ? (100 * serverCpu) / elapsed : -1,
  server_cpu_us_per_delivery: serverCpu >= 0 && delivered ? (1e6 * serverCpu) / delivered : -1,
  load_tool_cpu_percent: (own.user + own.system) / 1e4 / elapsed,
}));
process.exit(0);
