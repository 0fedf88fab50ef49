#!/usr/bin/env python3
"""A TCP relay on 127.0.0.1 that holds every piece of data for half a round trip in each
direction, for measuring the program over a slow network where the kernel offers no delay of its
own. It counts round trips: a turn from the client sending to the server answering and back.

usage: delay_relay.py LISTEN_PORT TARGET_HOST TARGET_PORT RTT_MS STATS_FILE
The stats file holds "round_trips bytes_up bytes_down" and is rewritten at every turn, so a
benchmark reads it before and after an action."""
import asyncio
import sys
import time

listen_port, target_host, target_port = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
half_delay = float(sys.argv[4]) / 2000.0
stats_file = sys.argv[5]
stats = {"trips": 0, "up": 0, "down": 0}


def write_stats():
    with open(stats_file + ".tmp", "w") as f:
        f.write("%d %d %d\n" % (stats["trips"], stats["up"], stats["down"]))
    import os
    os.replace(stats_file + ".tmp", stats_file)


async def pump(reader, writer, upward, turn):
    """Forwards in order, each piece delivered half a round trip after it arrived."""
    queue = asyncio.Queue()

    async def deliver():
        while True:
            due, data = await queue.get()
            if data is None:
                break
            wait = due - time.monotonic()
            if wait > 0:
                await asyncio.sleep(wait)
            writer.write(data)
            await writer.drain()
        writer.close()

    sender = asyncio.create_task(deliver())
    try:
        while True:
            data = await reader.read(65536)
            if not data:
                break
            if upward:
                stats["up"] += len(data)
                # A client speaking after the server spoke starts a new round trip.
                if turn["last"] != "up":
                    stats["trips"] += 1
                    write_stats()
                turn["last"] = "up"
            else:
                stats["down"] += len(data)
                turn["last"] = "down"
            queue.put_nowait((time.monotonic() + half_delay, data))
    finally:
        queue.put_nowait((0, None))
        await sender


async def serve(client_reader, client_writer):
    server_reader, server_writer = await asyncio.open_connection(target_host, target_port)
    turn = {"last": None}
    await asyncio.gather(pump(client_reader, server_writer, True, turn),
                         pump(server_reader, client_writer, False, turn),
                         return_exceptions=True)


async def main():
    write_stats()
    server = await asyncio.start_server(serve, "127.0.0.1", listen_port)
    async with server:
        await server.serve_forever()


asyncio.run(main())
