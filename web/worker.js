// The page's worker: one file at a time, in the order given, through the
// engine. The File is read with FileReaderSync in slices of a few MiB, which
// the engine takes in its own blocks, so a file of any size stays where it
// is and the page never waits on it.
'use strict';

// A call costs about a millisecond whatever its size, so slices of this size
// bring the file in at the speed of the disk; one slice is held at a time.
const kSliceBytes = 8 << 20;
// The lyric is gathered into Blobs of this size, so that it is held once,
// outside the worker's heap, however large it grows.
const kChunkBytes = 1 << 20;
// As much of the lyric as the page shows: its first 1,000 lines fit in it
// unless they are long ones.
const kHeadBytes = 256 << 10;
// Small files read ahead hold at most this much at a time.
const kReadAheadBytes = 32 << 20;
const kProgressEveryMs = 50;
const fileReader = new FileReaderSync();
const utf8 = new TextEncoder();
// Made on the first file, and again after a run that ended in a fault: a
// fault may leave the engine's memory in any state, and no later run may
// start from it.
let engine = null;
let queue = Promise.resolve();

// The browser frees a slice that it read only when the worker's heap is next
// collected, which a few large slices do not bring on soon enough: a 100 MB
// file would pile up in memory nearly whole. A buffer transferred to a port
// that nobody holds is freed at once.
const drain = new MessageChannel();
drain.port2.close();

self.onmessage = (event) => {
  const {id, file, encoding} = event.data;
  const early = readAhead(file);
  queue = queue.then(() => rip(id, file, early, encoding)).catch((error) => {
    postMessage({id, error: String(error && error.message || error)});
  });
};

// A read costs a millisecond or more however small the file, so a small
// file is read while the engine works on the ones before it. Resolves with
// the bytes, or null when the browser cannot read the file.
let aheadBytes = 0;
function readAhead(file) {
  if (file.size > kSliceBytes || aheadBytes + file.size > kReadAheadBytes) return null;
  aheadBytes += file.size;
  return file.arrayBuffer().then((bytes) => bytes, () => null).finally(() => {
    aheadBytes -= file.size;
  });
}

// The lyric as it arrives, 128 bytes at a time. One buffer serves every run.
const chunk = new Uint8Array(kChunkBytes);
const head = new Uint8Array(kHeadBytes);
class Collector {
  constructor() {
    this.parts = [];
    this.filled = 0;
    this.size = 0;
  }
  append(block) {
    if (this.size < kHeadBytes) head.set(block.subarray(0, kHeadBytes - this.size), this.size);
    this.size += block.length;
    for (let from = 0; from < block.length;) {
      const taken = Math.min(block.length - from, kChunkBytes - this.filled);
      chunk.set(block.subarray(from, from + taken), this.filled);
      this.filled += taken;
      from += taken;
      if (this.filled === kChunkBytes) this.seal();
    }
  }
  seal() {
    this.parts.push(new Blob([chunk.subarray(0, this.filled)]));
    this.filled = 0;
  }
  // {lyric, head, size}: `head` the first bytes, `lyric` a Blob of the
  // whole, or null when the head is the whole (a Blob costs more than a
  // small lyric is worth).
  take() {
    let lyric = null;
    if (this.size > kHeadBytes) {
      if (this.filled > 0) this.seal();
      lyric = this.parts.length === 1 ? this.parts[0] : new Blob(this.parts);
    }
    return {lyric, head: head.slice(0, Math.min(this.size, kHeadBytes)), size: this.size};
  }
}

// A timed lyric's text as the engine hands it out, a few KiB at a time:
// its first kHeadBytes, and, when it is longer, the whole in Blobs of about
// kChunkBytes, so that it is held outside the worker's heap.
class TimedCollector {
  constructor() {
    this.head = [];
    this.headSize = 0;
    this.pending = [];
    this.pendingSize = 0;
    this.parts = [];
    this.size = 0;
  }
  append(piece) {
    const copy = piece.slice();
    if (this.headSize < kHeadBytes) {
      this.head.push(copy.subarray(0, kHeadBytes - this.headSize));
      this.headSize += Math.min(copy.length, kHeadBytes - this.headSize);
    }
    this.size += copy.length;
    this.pending.push(copy);
    this.pendingSize += copy.length;
    if (this.pendingSize >= kChunkBytes) this.seal();
  }
  seal() {
    this.parts.push(new Blob(this.pending));
    this.pending = [];
    this.pendingSize = 0;
  }
  // {head, blob, size}: `blob` the whole, or null when the head is.
  take() {
    const head = new Uint8Array(this.headSize);
    let at = 0;
    for (const piece of this.head) {
      head.set(piece, at);
      at += piece.length;
    }
    if (this.size <= kHeadBytes) return {head, blob: null, size: this.size};
    if (this.pendingSize > 0) this.seal();
    return {head, blob: new Blob(this.parts), size: this.size};
  }
}

// The File read a slice at a time, handed out in whatever counts the engine
// asks for: every block is as it would be read straight from the file.
class SliceReader {
  // `early`: the whole file read ahead, or null when it could not be read.
  constructor(file, early, onProgress) {
    this.file = file;
    this.early = early;
    this.onProgress = onProgress;
    this.slice = new Uint8Array(early ?? 0);
    this.at = 0;
    this.next = this.slice.length;
    this.position = 0;
  }
  refill() {
    const buffer = fileReader.readAsArrayBuffer(this.file.slice(this.next, this.next + kSliceBytes));
    drain.port1.postMessage(null, [this.slice.buffer]);
    this.slice = new Uint8Array(buffer);
    this.at = 0;
    this.next += buffer.byteLength;
  }
  // Reading the first slice is the open: a folder, or a file changed since
  // it was picked, cannot be read; a file deleted since reads as empty.
  open() {
    if (this.early !== undefined) return this.early !== null && this.slice.length === this.file.size ? 0 : 1;
    try {
      this.refill();
      return this.slice.length === Math.min(this.file.size, kSliceBytes) ? 0 : 1;
    } catch {
      return 1;
    }
  }
  // Up to `count` bytes into the engine's memory at `into`, fewer only at
  // the end of the file; -1 when the browser cannot read on.
  read(heap, into, count) {
    let got = 0;
    while (got < count) {
      if (this.at === this.slice.length) {
        if (this.next >= this.file.size) break;
        try {
          this.refill();
        } catch {
          return -1;
        }
        if (this.slice.length === 0) break;
      }
      const taken = Math.min(count - got, this.slice.length - this.at);
      heap.set(this.slice.subarray(this.at, this.at + taken), into + got);
      this.at += taken;
      got += taken;
    }
    this.position += got;
    this.onProgress(this.position);
    return got;
  }
  close() {
    drain.port1.postMessage(null, [this.slice.buffer]);
  }
}

// A new engine, and the page told the names of the encodings it reads.
async function startEngine() {
  const made = await createVerslabEngine();
  made.host = {result: {encodings: []}};
  made._VerslabEncodings();
  postMessage({encodings: made.host.result.encodings});
  made.host = null;
  return made;
}

// `encoding`: the name of the one the words are in, or undefined to detect it.
async function rip(id, file, early, encoding) {
  const current = await (engine ??= startEngine());
  const lyric = new Collector();
  let lastProgress = 0;
  const reader = new SliceReader(file, early === null ? undefined : await early, (position) => {
    const now = performance.now();
    if (now - lastProgress >= kProgressEveryMs) {
      lastProgress = now;
      postMessage({id, progress: position});
    }
  });
  const answer = {timed: {}};
  const timed = new Map();
  let timedNow = null;
  current.host = {
    open: () => reader.open(),
    read: (into, count) => reader.read(current.HEAPU8, into, count),
    write: (block) => lyric.append(block),
    timed: (format, file) => {
      timedNow = new TimedCollector();
      timed.set(format, [file, timedNow]);
    },
    timedPiece: (piece) => timedNow.append(piece),
    result: answer,
  };
  let result;
  try {
    // Through the heap, not the engine's small stack: a name may be as long
    // as the browser lets it be.
    const name = utf8.encode(file.name);
    const named = utf8.encode(encoding ?? '');
    const namePointer = current._malloc(name.length + named.length + 1);
    if (namePointer === 0) throw new Error('no memory for the name');
    current.HEAPU8.set(name, namePointer);
    current.HEAPU8.set(named, namePointer + name.length);
    const known = current._VerslabRip(namePointer, name.length, file.size, namePointer + name.length, named.length);
    current._free(namePointer);
    if (known) {
      for (const [format, [file, text]] of timed) answer.timed[format] = {...file, ...text.take()};
      result = {...answer, ...lyric.take(), bytesRead: reader.position};
    }
  } catch (error) {
    engine = null;
    throw new Error(`VERSLAB's engine failed on this file (${error && error.message || error}); ` +
        'the next file starts with a fresh one');
  } finally {
    current.host = null;
    reader.close();
  }
  if (!result) throw new Error(`No encoding is named ${encoding}`);
  postMessage({id, progress: reader.position, result},
      [result.head.buffer, ...Object.values(result.timed).map((file) => file.head.buffer)]);
}
