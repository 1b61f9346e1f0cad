// The static panel page's only script: shows the panel and sizes the window on a click on the
// bar, takes both back on Escape.
const query = new URLSearchParams(location.search);
const size = [Number(query.get('w')) || 466, Number(query.get('h')) || 548];
const resize = (s) => window.webkit.messageHandlers.resize.postMessage(s);
document.querySelector('.pill').addEventListener('click', () => {
  document.body.classList.add('open');
  resize(size);
});
addEventListener('keydown', (event) => {
  if (event.key !== 'Escape') return;
  document.body.classList.remove('open');
  resize([466, 76]);
});
