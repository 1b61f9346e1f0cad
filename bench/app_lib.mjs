// What the real-program benchmarks share.

export const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

/** Reads a child's output: `next(text)` settles with the time the text had come. */
export function lines(stream) {
  let buf = '';
  const waiting = [];
  stream.on('data', (c) => {
    buf += c;
    for (const w of [...waiting]) {
      if (buf.includes(w.text)) {
        waiting.splice(waiting.indexOf(w), 1);
        clearTimeout(w.timer);
        w.resolve(performance.now());
      }
    }
  });
  return {
    /** Everything the child wrote so far. */
    text: () => buf,
    next: (text, ms = 60000) =>
      new Promise((resolve, reject) => {
        if (buf.includes(text)) return resolve(performance.now());
        const timer = setTimeout(() => reject(new Error(`no "${text}"`)), ms);
        waiting.push({ text, resolve, timer });
      }),
  };
}
