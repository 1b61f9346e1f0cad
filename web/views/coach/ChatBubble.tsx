import { motion } from 'motion/react';
import { memo } from 'react';
import { ITEM_SPRING } from '../panel/motion';
import type { ChatEntry } from './chatSession';
import { CoachActions } from './CoachActions';
import { MarkdownMessage } from './MarkdownMessage';
import { MessageTools } from './MessageTools';

// Entries never change once appended, so a keystroke or a new reply renders no old bubble again.
export const ChatBubble = memo(function ChatBubble({
    entry,
    newest,
    userQuestion,
    uid,
}: {
    entry: ChatEntry;
    newest: boolean;
    userQuestion: string;
    uid: string;
}) {
    return (
        <motion.div
            initial={newest ? { opacity: 0, y: 6, scale: 0.98 } : false}
            animate={{ opacity: 1, y: 0, scale: 1 }}
            transition={ITEM_SPRING}
            // Bubbles out of view skip layout and paint, so a long chat stays quick to extend.
            className={`group max-w-[85%] [contain-intrinsic-size:auto_72px] [content-visibility:auto] ${entry.role === 'user' ? 'self-end' : 'self-start'}`}
        >
            {entry.role === 'user' ? (
                <p className="zemlo-break-text m-0 rounded-2xl rounded-br-md bg-[color-mix(in_srgb,var(--zemlo-primary)_16%,transparent)] px-3 py-2 text-zemlo-b1 whitespace-pre-wrap">
                    {entry.content}
                </p>
            ) : (
                <div className="rounded-2xl rounded-bl-md bg-(--zemlo-memo-input-bg) px-3 py-2">
                    <MarkdownMessage content={entry.content} />
                    <CoachActions actions={entry.actions} uid={uid} />
                    <MessageTools content={entry.content} userQuestion={userQuestion} uid={uid} />
                </div>
            )}
        </motion.div>
    );
});

export function questionBefore(entries: ChatEntry[], index: number): string {
    for (let i = index - 1; i >= 0; i--) {
        const entry = entries[i];
        if (entry?.role === 'user') return entry.content;
    }
    return '';
}

