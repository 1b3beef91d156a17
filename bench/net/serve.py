# Serves two files for the download benchmark: /plain as it is, /gzip marked as a
# gzip-encoded body. Prints the port it listens on, then serves until killed.
import http.server
import os
import sys

PLAIN, GZIP = sys.argv[1], sys.argv[2]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        path = {"/plain": PLAIN, "/gzip": GZIP}.get(self.path)
        if path is None:
            self.send_error(404)
            return
        size = os.path.getsize(path)
        self.send_response(200)
        self.send_header("Content-Length", str(size))
        if path == GZIP:
            self.send_header("Content-Encoding", "gzip")
        self.end_headers()
        with open(path, "rb") as f:
            self.connection.sendfile(f)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
