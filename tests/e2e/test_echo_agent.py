"""The fake PC agent as a peer of the real panel: it connects from its own loopback address,
says hello as an agent with its echo port, and the panel's "echo.req" answer points at its
echo server, which streams the pictures the JPEG maker made for it."""
import json
import os
import socket
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "fakes"))
import editor  # noqa: E402
import harness  # noqa: E402
import zvframe  # noqa: E402
from zvframe import Link  # noqa: E402

LONG = 15.0
AGENT_IP = "127.0.0.6"


class EchoAgentPeerTest(unittest.TestCase):
    def test_agent_says_hello_from_its_own_address_and_streams_on_sub(self):
        panel = harness.Panel()
        self.addCleanup(panel.stop)
        self.assertTrue(harness.wait_until(lambda: harness.port_open(24690), 10), "control port never opened")
        agent = harness.Fake("echo_agent.py", "--host", AGENT_IP, "--port", "0", "--link", "127.0.0.1:24690",
                             "--id", "pc1", "--name", "展厅电脑", "--jpeg-tool", os.environ["ZV_MAKE_JPEGS"],
                             "--count", "3", "--size", "160x90", "--fps", "20")
        self.addCleanup(agent.close)
        self.assertTrue(harness.wait_until(lambda: agent.lines("LINK ready"), LONG), panel.log())

        with Link("127.0.0.1", 24690, 5) as ed:
            self.assertIsNotNone(editor.hello(ed, name="编辑器"))
            clients = ed.request({"t": "clients.req"}, "clients", LONG)
            mine = [c for c in clients["list"] if c.get("id") == "pc1"]
            self.assertEqual(len(mine), 1, clients)
            self.assertEqual(mine[0].get("kind"), "agent")
            info = ed.request({"t": "echo.req", "target": "pc1"}, "echo.info", LONG)
        self.assertEqual((info["on"], info["host"], info["port"], info["remote"], info["name"]),
                         (True, AGENT_IP, agent.port, True, "展厅电脑"), info)

        # A client of the agent's echo server, as the stream is: "sub", then "sub.ok" and pictures.
        sock = socket.create_connection((info["host"], info["port"]), timeout=5)
        self.addCleanup(sock.close)
        sub = {"t": "sub", "quality": 60, "maxW": 1920, "fps": 30, "client": "ev1"}
        sock.sendall(zvframe.encode_json(sub))
        dec, frames = zvframe.Decoder(), []
        while len(frames) < 3:
            data = sock.recv(65536)
            self.assertTrue(data, "the agent closed")
            dec.feed(data)
            frames += dec.frames()
        self.assertEqual(frames[0][0], zvframe.KIND_JSON)
        self.assertEqual(json.loads(frames[0][1]), {"t": "sub.ok", "sid": 1, "w": 160, "h": 90, "quality": 60})
        self.assertEqual([k for k, _ in frames[1:3]], [2, 2])
        self.assertTrue(frames[1][1].startswith(b"\xff\xd8") and frames[1][1] != frames[2][1])
        echo = lambda: [r for r in agent.received() if r.startswith("echo ")]  # noqa: E731
        self.assertTrue(harness.wait_until(echo, LONG))
        word = echo()[0].split(" ", 4)
        self.assertEqual((word[0], word[1], word[3]), ("echo", "1", "1"))
        self.assertEqual(json.loads(word[4]), sub)
        # The resolution told the agent the wanted settings on its link, as the request gave them.
        cfg = [r for r in agent.received() if r.startswith("link ")]
        self.assertEqual(len(cfg), 1, agent.received())
        self.assertEqual(json.loads(cfg[0].split(" ", 2)[2]),
                         {"t": "echo.cfg", "on": True, "quality": 60, "maxW": 1600, "fps": 25})


if __name__ == "__main__":
    harness.enter_private_network()
    unittest.main()
