// A short low beep, for a code that finds nothing. Sound is a help, never a
// condition: without an audio device the page goes on silently.

let audio = null;

export function warningTone() {
  try {
    audio = audio || new AudioContext();
    if (audio.state === 'suspended') audio.resume();
    const tone = audio.createOscillator();
    const gain = audio.createGain();
    tone.type = 'square';
    tone.frequency.value = 440;
    gain.gain.value = 0.12;
    tone.connect(gain).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.18);
  } catch (e) {
    console.error('warning tone:', e);
  }
}
