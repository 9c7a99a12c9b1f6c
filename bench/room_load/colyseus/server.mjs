// The comparison's relay room: every chat message goes to every client of the
// room, its sender included. Rooms are filtered by size (4 or 6).
//   node server.mjs PORT
import http from "node:http";
import express from "express";
import { Server, Room } from "@colyseus/core";
import { WebSocketTransport } from "@colyseus/ws-transport";

class RelayRoom extends Room {
  onCreate(options) {
    this.maxClients = options.size;
    this.onMessage("chat", (client, message) => this.broadcast("chat", message));
  }
}

const app = express();
const server = http.createServer(app);
const gameServer = new Server({ transport: new WebSocketTransport({ server }) });
gameServer.define("relay", RelayRoom).filterBy(["size"]);
await gameServer.listen(Number(process.argv[2]));
console.log(JSON.stringify({ pid: process.pid, port: Number(process.argv[2]) }));
