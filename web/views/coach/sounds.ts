import { useCallback, useEffect } from 'react';
import errorUrl from '../../assets/sounds/error.m4a';
import replyUrl from '../../assets/sounds/reply.m4a';
import sendUrl from '../../assets/sounds/send.m4a';

export type ChatSound = 'send' | 'reply' | 'error';

const SOURCES: Record<ChatSound, string> = { send: sendUrl, reply: replyUrl, error: errorUrl };
const VOLUME = 0.5;

// One audio object per sound for the page's life, so a replay does not fetch again.
const made = new Map<ChatSound, HTMLAudioElement>();

function audioOf(name: ChatSound): HTMLAudioElement | null {
    const existing = made.get(name);
    if (existing) return existing;
    if (typeof Audio === 'undefined') return null;
    const audio = new Audio(SOURCES[name]);
    audio.preload = 'auto';
    audio.volume = VOLUME;
    made.set(name, audio);
    return audio;
}

/** Plays a cue from its start; a refused play (no user gesture yet, no device) is ignored. */
export function playSound(name: ChatSound): void {
    try {
        const audio = audioOf(name);
        if (!audio) return;
        audio.currentTime = 0;
        const played = audio.play() as Promise<void> | undefined;
        played?.catch(() => undefined);
    } catch {
        // sounds are decoration
    }
}

/** Makes every sound's audio object; loading them is work a click should not wait behind. */
export function prepareChatSounds(): void {
    for (const name of Object.keys(SOURCES) as ChatSound[]) audioOf(name);
}

export function useChatSounds(): (name: ChatSound) => void {
    useEffect(prepareChatSounds, []);
    return useCallback((name: ChatSound) => playSound(name), []);
}
