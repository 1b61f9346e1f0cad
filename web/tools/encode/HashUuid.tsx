import { useState } from 'react';
import {
    ChoiceChips,
    initialText,
    PrimaryButton,
    ResultBlock,
    SecondaryButton,
    StatusLine,
    ToolFrame,
    ToolRow,
    ToolTextArea,
    useCopyStatus,
    type ToolProps,
} from '../kit';
import { digestText, HASH_ALGORITHMS, randomUuid, type HashAlgorithm } from './digest';

const ALGORITHMS = HASH_ALGORITHMS.map((id) => ({ value: id, label: id.toUpperCase() }));

export default function HashUuid({ initialInput }: ToolProps) {
    const [text, setText] = useState(() => initialText(initialInput));
    const [algorithm, setAlgorithm] = useState<HashAlgorithm>('sha-256');
    const [hash, setHash] = useState('');
    const [busy, setBusy] = useState(false);
    const [uuid, setUuid] = useState('');
    const { status, copy } = useCopyStatus();

    const compute = async () => {
        setBusy(true);
        try {
            setHash(await digestText(algorithm, text));
        } catch (error) {
            console.warn('[tools] hash failed', error);
        } finally {
            setBusy(false);
        }
    };

    return (
        <ToolFrame scroll>
            <ChoiceChips<HashAlgorithm> label="算法" options={ALGORITHMS} value={algorithm} onChange={setAlgorithm} />
            <ToolTextArea label="要计算哈希的文本" value={text} onChange={setText} grow={false} rows={4} />
            <ToolRow>
                <PrimaryButton disabled={busy} onClick={() => void compute()}>
                    计算 Hash
                </PrimaryButton>
            </ToolRow>
            <ResultBlock caption="Hash" value={hash} onCopy={copy} />
            <ToolRow>
                <SecondaryButton onClick={() => setUuid(randomUuid())}>生成 UUID</SecondaryButton>
                <SecondaryButton disabled={uuid === ''} onClick={() => void copy(uuid)}>
                    复制 UUID
                </SecondaryButton>
            </ToolRow>
            {uuid !== '' && (
                <p aria-label="UUID" className="zemlo-field m-0 font-zemlo-mono break-all">
                    {uuid}
                </p>
            )}
            <StatusLine text={status} />
        </ToolFrame>
    );
}
