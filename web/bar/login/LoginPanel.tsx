import { ArrowLeft, LoaderCircle } from 'lucide-react';
import { motion } from 'motion/react';
import { useEffect, useRef, type PointerEvent } from 'react';
import { panelColorStyle, usePanelColor } from '../../core/theme/usePanelColor';
import { Wordmark } from '../floating/Wordmark';
import { PANEL_SPRING } from '../../views/panel/motion';
import { CodeCells } from './CodeCells';
import {
    backToEmail,
    cancelLogin,
    loginPanelOpened,
    sendCode,
    setEmail,
    skipPreparing,
    useLoginFlow,
    verifyCode,
} from './loginFlow';

function EmailStep({ busy }: { busy: boolean }) {
    const email = useLoginFlow((s) => s.email);
    const field = useRef<HTMLInputElement>(null);
    useEffect(() => field.current?.focus(), []);
    return (
        <form
            className="flex flex-col gap-2.5"
            onSubmit={(event) => {
                event.preventDefault();
                void sendCode();
            }}
        >
            <p className="m-0 text-zemlo-t4 leading-[18px] text-(--color-zemlo-memo-ink-muted)">
                输入邮箱，验证码登录。新用户自动注册，无需密码。
            </p>
            <input
                ref={field}
                type="email"
                data-zemlo-first-field=""
                value={email}
                onChange={(event) => setEmail(event.currentTarget.value)}
                autoComplete="email"
                placeholder="you@example.com"
                aria-label="邮箱"
                className="zemlo-field h-9 w-full"
            />
            <button type="submit" disabled={busy} className="zemlo-btn zemlo-btn-primary h-9 w-full text-zemlo-t2">
                {busy ? '发送中…' : '发送验证码'}
            </button>
        </form>
    );
}

function CodeStep({ busy, signedIn }: { busy: boolean; signedIn: boolean }) {
    const email = useLoginFlow((s) => s.email);
    const countdown = useLoginFlow((s) => s.countdown);
    return (
        <div className="flex flex-col gap-2.5">
            <p className="m-0 text-zemlo-t4 leading-[18px] text-(--color-zemlo-memo-ink-muted)">
                验证码 10 分钟内有效，请检查收件箱和垃圾邮件文件夹
            </p>
            <p className="zemlo-break-text m-0 text-zemlo-b1 font-medium">已发送至 {email.trim()}</p>
            <CodeCells disabled={signedIn} />
            <button
                type="button"
                disabled={busy || signedIn}
                onClick={() => void verifyCode()}
                className="zemlo-btn zemlo-btn-primary h-9 w-full text-zemlo-t2"
            >
                {busy ? '登录中…' : '登录'}
            </button>
            <div className="-my-1 flex items-center justify-between">
                <button
                    type="button"
                    onClick={backToEmail}
                    disabled={signedIn}
                    className="zemlo-btn zemlo-btn-text gap-1 px-1"
                >
                    <ArrowLeft size={13} strokeWidth={2.25} aria-hidden="true" />
                    修改邮箱
                </button>
                <button
                    type="button"
                    onClick={() => void sendCode()}
                    disabled={countdown > 0 || busy || signedIn}
                    className="zemlo-btn zemlo-btn-text px-1 tabular-nums"
                >
                    {countdown > 0 ? `${countdown}s 后可重发` : '重新发送'}
                </button>
            </div>
        </div>
    );
}

function PreparingStep() {
    return (
        <div role="status" className="flex flex-col items-center gap-3 py-8">
            <LoaderCircle size={26} strokeWidth={2.25} className="animate-spin text-(--zemlo-primary)" aria-hidden="true" />
            <span className="text-zemlo-t2 font-medium">正在准备...</span>
        </div>
    );
}

/** The e-mail sign-in dialog; new addresses are registered on the way. */
export function LoginPanel() {
    const step = useLoginFlow((s) => s.step);
    const busy = useLoginFlow((s) => s.busy);
    const error = useLoginFlow((s) => s.error);
    const signedIn = useLoginFlow((s) => s.signedIn);
    const color = usePanelColor();
    const body = useRef<HTMLDivElement>(null);
    const frame = useRef<HTMLDivElement>(null);

    useEffect(() => loginPanelOpened(), []);

    // While it prepares, Escape or any press outside the panel's body goes on without waiting.
    useEffect(() => {
        if (step !== 'preparing') return;
        const onKey = (event: KeyboardEvent) => {
            if (event.key === 'Escape') skipPreparing();
        };
        const onPress = (event: globalThis.PointerEvent) => {
            if (!frame.current?.contains(event.target as Node)) skipPreparing();
        };
        window.addEventListener('keydown', onKey);
        window.addEventListener('pointerdown', onPress);
        return () => {
            window.removeEventListener('keydown', onKey);
            window.removeEventListener('pointerdown', onPress);
        };
    }, [step]);

    const onFramePress = (event: PointerEvent<HTMLDivElement>) => {
        if (step === 'preparing' && !body.current?.contains(event.target as Node)) skipPreparing();
    };

    return (
        <div className="flex h-full w-full justify-center">
            <motion.div
                ref={frame}
                role="dialog"
                aria-label="邮箱登录"
                initial={{ opacity: 0, y: -8 }}
                animate={{ opacity: 1, y: 0 }}
                transition={PANEL_SPRING}
                onPointerDown={onFramePress}
                style={panelColorStyle(color)}
                className="h-fit max-h-full w-full max-w-[340px] overflow-y-auto rounded-zemlo-lg border px-5 py-4"
            >
                <div ref={body} className="flex flex-col gap-2.5">
                    <div className="flex items-center justify-center gap-2.5">
                        <Wordmark className="h-6 w-[82px]" />
                        <span aria-hidden="true" className="h-4 w-px bg-(--color-zemlo-memo-hairline)" />
                        <h2 className="m-0 text-zemlo-t1 font-semibold">登录 Zemlo</h2>
                    </div>
                    {step === 'email' && <EmailStep busy={busy} />}
                    {step === 'code' && <CodeStep busy={busy} signedIn={signedIn} />}
                    {step === 'preparing' && <PreparingStep />}
                    {error && (
                        <p role="alert" className="m-0 text-center text-zemlo-t4 font-medium text-(--zemlo-error)">
                            {error}
                        </p>
                    )}
                    {step !== 'preparing' && (
                        <button type="button" onClick={cancelLogin} className="zemlo-btn zemlo-btn-muted h-8 w-full">
                            取消
                        </button>
                    )}
                </div>
            </motion.div>
        </div>
    );
}
