// What the loads read of the server process under test, from /proc.
import { readFileSync } from "node:fs";

// CPU seconds (user + system) a process has used: fields 14 and 15 of
// /proc/PID/stat in clock ticks (100 a second on Linux); -1 when unreadable.
export function cpuSeconds(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    return (Number(f[11]) + Number(f[12])) / 100;
  } catch {
    return -1;
  }
}

// A process's resident memory in KiB; -1 when unreadable.
export function rssKiB(pid) {
  try {
    return Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1]);
  } catch {
    return -1;
  }
}
