import { useRef, useState } from 'react';
import { downloadBytes, DropZone, ErrorLine, PrimaryButton, SecondaryButton, StatusLine, ToolFrame, ToolNote, ToolRow, ToolTable } from '../kit';
import { exifRows, isJpeg, NOT_JPEG, readExif, stripJpegMetadata } from './exif';
import { baseName } from './files';

interface Loaded {
    name: string;
    bytes: Uint8Array;
}

export default function ImageExif() {
    const [file, setFile] = useState<Loaded | null>(null);
    const [rows, setRows] = useState<[string, string][]>([]);
    const [note, setNote] = useState('');
    const [error, setError] = useState('');
    const [status, setStatus] = useState('');
    const latest = useRef(0);

    const reset = () => {
        latest.current += 1;
        setFile(null);
        setRows([]);
        setNote('');
        setError('');
        setStatus('');
    };

    const choose = async (picked: File) => {
        reset();
        const request = latest.current;
        const bytes = new Uint8Array(await picked.arrayBuffer());
        if (request !== latest.current) return;
        if (!isJpeg(bytes)) {
            setError(NOT_JPEG);
            return;
        }
        setFile({ name: picked.name, bytes });
        setNote('解析中…');
        try {
            const found = exifRows(await readExif(picked));
            if (request !== latest.current) return;
            setRows(found);
            setNote(found.length === 0 ? '未检测到可展示的 EXIF 字段' : '');
        } catch {
            if (request !== latest.current) return;
            setNote('');
            setError('EXIF 解析失败');
        }
    };

    const strip = () => {
        if (!file) {
            setError('请先选择 JPEG');
            return;
        }
        try {
            const result = stripJpegMetadata(file.bytes);
            if (!result.ok) {
                setError(result.error);
                return;
            }
            downloadBytes(result.bytes, `${baseName(file.name, 'photo')}-no-exif.jpg`, 'image/jpeg');
            setError('');
            setStatus('GPS 等隐私信息已移除');
        } catch (reason) {
            setError(reason instanceof Error && reason.message ? reason.message : '清除失败');
        }
    };

    return (
        <ToolFrame scroll>
            <DropZone
                label={file ? file.name : '点击或拖入 JPEG'}
                name="选择 JPEG"
                accept="image/jpeg,.jpg,.jpeg"
                onFiles={(files) => void choose(files[0]!)}
            />
            {note && <p className="m-0 text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">{note}</p>}
            {rows.length > 0 && <ToolTable label="EXIF" columns={['字段', '值']} rows={rows} />}
            <ToolRow>
                <PrimaryButton onClick={strip}>清除 EXIF 并下载</PrimaryButton>
                <SecondaryButton onClick={reset}>清空</SecondaryButton>
            </ToolRow>
            <ErrorLine text={error} />
            <StatusLine text={status} />
            <ToolNote>文件不会上传，解析与清除都在本机完成</ToolNote>
        </ToolFrame>
    );
}
